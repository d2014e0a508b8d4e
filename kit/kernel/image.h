// load_image: starting a program as a new process that wait_for_thread can wait for.

#pragma once

#include "kit/support/SupportDefs.h"

// Starts a program as a new process with the given argument list and environment. Returns an
// id that wait_for_thread accepts (it waits for the process to end), or a negative error when
// the program could not be started.
thread_id load_image(int32 argc, const char** argv, const char** environ);
