#pragma once
// The window procedure: what the main window does with each message.
#include "platform/window.h"

void main_window_proc(const platform::Message& message);
