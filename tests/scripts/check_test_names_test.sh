#!/usr/bin/env bash
# The test-name check passes two test files that keep their names apart and fails two that repeat
# a file-local name, whatever kind of name it is.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-test-names"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/tests/world" "$tree/tests/support"

# case: expected outcome (apart | clash), then the body of each file's unnamed namespace
pair() {
  local expected="$1" first="$2" second="$3"
  printf '#include <gtest/gtest.h>\n\nnamespace {\n\n%b\n\n}  // namespace\n' "$first" \
    > "$tree/tests/world/a_test.cpp"
  printf '#include <gtest/gtest.h>\n\nnamespace {\n\n%b\n\n}  // namespace\n' "$second" \
    > "$tree/tests/world/b_test.cpp"
  local got=apart
  "$check" "$tree" > "$tree/report" || got=clash
  if [ "$got" != "$expected" ]; then
    echo "expected $expected, got $got:"
    echo "--- a_test.cpp"; cat "$tree/tests/world/a_test.cpp"
    echo "--- b_test.cpp"; cat "$tree/tests/world/b_test.cpp"
    cat "$tree/report"
    exit 1
  fi
}

# Names that meet in one unit.
pair clash 'constexpr int32_t kPlayer = 3;' 'constexpr int32_t kX = 1, kPlayer = 2;'
pair clash 'struct WallsTest : ::testing::Test {\n    int x = 0;\n};' 'class WallsTest {};'
pair clash 'TEST(Walls, Stand) {\n    EXPECT_TRUE(true);\n}' 'TEST(Walls, Stand) {}'
pair clash 'int32_t at(int32_t x, int32_t y) {\n    return x + y;\n}' \
  'int32_t at(int32_t col, int32_t row = 0) {\n    return col;\n}'
pair clash 'enum { CHASE = 2, FLEE };' 'constexpr int32_t CHASE = 4;'
pair clash 'std::vector<std::string> calls;' 'const char* calls[] = {"a", "b"};'
pair clash 'auto rows = [] {\n    return 1;\n}();' 'std::array<int, 2> rows = {1, 2};'
pair clash 'using Rows = std::vector<int>;' 'using Rows = std::vector<long>;'
pair clash '#define RECORD(name) calls.push_back(name)' '#define RECORD(name) 0'
pair clash 'template <typename F>\nvoid twice(F f) {\n    f();\n}' \
  'template <typename G>\nvoid twice(G g) {\n    g();\n}'
# Names that do not: locals, members, overloads, the same alias twice, forward declarations,
# and a file that keeps its names in a namespace of its own.
pair apart 'void f() {\n    int kPlayer = 1;\n    (void)kPlayer;\n}' \
  'struct S {\n    int kPlayer = 2;\n    void f();\n};'
pair apart 'int32_t at(int32_t x) {\n    return x;\n}' 'int32_t at(int32_t x, int32_t y) {\n    return y;\n}'
pair apart 'using Rows = std::vector<int>;\nnamespace fs = std::filesystem;' \
  'using Rows = std::vector<int>;\nnamespace fs = std::filesystem;'
pair apart 'struct World;\nvoid step(World&);' 'struct World;\nvoid step(World&);'
pair apart '#define RECORD(name) 0' '#define RECORD(name) 0'
pair apart 'const char* kText = "kPlayer = 1; // not a name";' 'int kPlayer = 1;'
pair apart 'constexpr int32_t kPlayer = 3;' '}  // namespace\nnamespace b_test {\nnamespace {\nconstexpr int32_t kPlayer = 3;\n}\n}  // namespace b_test\nnamespace {'

# The report names both files and the way out.
pair clash 'constexpr int32_t kPlayer = 3;' 'constexpr int32_t kPlayer = 3;'
grep -q 'tests/world/b_test.cpp and tests/world/a_test.cpp both define `kPlayer`' "$tree/report"
grep -q 'namespace b_test {' "$tree/report"
echo "repeated test names are caught"
