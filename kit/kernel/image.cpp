// Starting a program as a new process with load_image.

#include "kit/kernel/image.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "kit/kernel/ThreadRegistry.h"
#include "kit/support/Errors.h"

// Spawns a program and registers its pid, so that wait_for_thread can reap it by id. argv[0] must
// be a usable path, since posix_spawn does not search PATH. The copied argument list gets the
// closing null that the call requires, and a null environment passes on this process's own.
thread_id load_image(int32 argc, const char** argv, const char** environment)
{
  if (argc < 1 || argv == nullptr || argv[0] == nullptr)
    return B_BAD_VALUE;
  std::vector<char*> arguments;
  arguments.reserve(static_cast<size_t>(argc) + 1);
  for (int32 i = 0; i < argc; i++)
    arguments.push_back(const_cast<char*>(argv[i]));
  arguments.push_back(nullptr);
  char** env = environment ? const_cast<char**>(environment) : ::environ;

  pid_t pid;
  int error = posix_spawn(&pid, argv[0], nullptr, nullptr, arguments.data(), env);
  if (error != 0)
    return kit::StatusFromErrno(error);
  auto& registry = kit::ThreadRegistry::Get();
  auto record = registry.Add(kit::ThreadRecord::Kind::Process, argv[0], B_NORMAL_PRIORITY);
  record->pid = pid;
  registry.MarkStarted(record);
  return record->id;
}
