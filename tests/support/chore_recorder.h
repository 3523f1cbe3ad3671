#pragma once
// Stands in for every game service that the chores call: each call is noted with its arguments,
// and a service that answers gives what the test set for it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kRecordedServiceCount = 57;

struct ServiceCall {
    std::string name;
    std::vector<int32_t> args;
    bool operator==(const ServiceCall&) const = default;
};

extern std::vector<ServiceCall> service_calls;

// Replaces every entry of the chore services with a recorder and clears the record.
void record_chore_services();
// The answer a recorded service gives (can_afford, create_chimp, spawn_fly...), by its name.
int32_t& service_result(const std::string& name);
std::vector<ServiceCall> calls_named(const std::string& name);
