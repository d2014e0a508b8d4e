// A go-between in front of a PostgreSQL server that can lose the answer to a statement.

#include "tests/support/CuttingProxy.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Passes bytes between clients and a PostgreSQL server over Unix sockets, and can drop a
// connection once a chosen statement has been answered. A single thread accepts clients, opens a
// server connection for each and copies data both ways in a poll loop. The test arms a marker
// under a lock; the next client data that contains it costs that client its answer and its
// connection. The destructor wakes the loop through an event descriptor and joins the thread
// before it closes what the loop polls.
int ConnectTo(const std::string& path)
{
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copying one byte less than the array holds into a zeroed structure keeps the path terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
    return fd;
  if (fd >= 0)
    close(fd);
  return -1;
}

// A socket may take less than it is offered, so the rest is sent again until nothing is left.
bool WriteAll(int fd, const char* data, ssize_t length)
{
  while (length > 0) {
    const ssize_t written = write(fd, data, static_cast<size_t>(length));
    if (written <= 0)
      return false;
    data += written;
    length -= written;
  }
  return true;
}

// Holds bare descriptors: copying a Pair does not duplicate them, and Run() closes both ends
// together.
struct Pair {
  int client;
  int server;
};

}  // namespace

CuttingProxy::CuttingProxy(std::string serverSocket) : fServerSocket(std::move(serverSocket))
{
  // The server's user (nobody, when the tests run as root) need not reach this one: the tills
  // connect here as the test's own user.
  const std::string path = fDir.File(".s.PGSQL.5432");
  fListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fListener < 0 || bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fListener, 16) != 0) {
    if (fListener >= 0)
      close(fListener);
    // No thread has been started at this point, and -1 tells the destructor that there is no
    // listener to close.
    fListener = -1;
    return;
  }
  // Must exist before the thread starts, as Run() polls it from its first round.
  fStopFd = eventfd(0, EFD_CLOEXEC);
  fThread = std::thread([this] { Run(); });
}

CuttingProxy::~CuttingProxy()
{
  if (fThread.joinable()) {
    // An eventfd takes an 8-byte number; any count above zero makes it readable and so wakes
    // poll().
    const uint64_t one = 1;
    if (write(fStopFd, &one, sizeof one) < 0) {
    }
    fThread.join();
  }
  if (fListener >= 0)
    close(fListener);
  if (fStopFd >= 0)
    close(fStopFd);
}

std::string CuttingProxy::ConnectionString() const
{
  // libpq takes a host that begins with a slash as a socket directory and looks there for
  // .s.PGSQL.5432, the name bound in the constructor.
  return "host=" + fDir.Path() + " port=5432 dbname=ladora user=ladora";
}

void CuttingProxy::CutAfterNext(const std::string& marker)
{
  std::lock_guard<std::mutex> hold(fLock);
  // Only one marker is held: a second call replaces one that has not been met yet.
  fMarker = marker;
}

void CuttingProxy::Run()
{
  std::vector<Pair> pairs;
  char buffer[65536];
  for (;;) {
    // Rebuilt each round in a fixed order: the stop event at 0, the listener at 1, then pair i at
    // 2 + 2i for its client and 3 + 2i for its server.
    std::vector<pollfd> watched = {{fStopFd, POLLIN, 0}, {fListener, POLLIN, 0}};
    for (const Pair& pair : pairs) {
      watched.push_back({pair.client, POLLIN, 0});
      watched.push_back({pair.server, POLLIN, 0});
    }
    // An interrupted poll() leaves no valid results, so the round starts over.
    if (poll(watched.data(), watched.size(), -1) < 0)
      continue;
    if (watched[0].revents != 0)
      break;
    // A pair accepted now was not watched in this round: it is looked at from the next one.
    const size_t watchedPairs = pairs.size();
    if (watched[1].revents & POLLIN) {
      const int client = accept4(fListener, nullptr, nullptr, SOCK_CLOEXEC);
      const int server = client >= 0 ? ConnectTo(fServerSocket) : -1;
      if (server >= 0)
        pairs.push_back({client, server});
      else if (client >= 0)
        close(client);
    }
    // Pairs accepted in this round are carried over first, without a look at revents, where they
    // have no entries.
    std::vector<Pair> kept(pairs.begin() + static_cast<std::ptrdiff_t>(watchedPairs), pairs.end());
    for (size_t i = 0; i < watchedPairs; ++i) {
      const Pair& pair = pairs[i];
      const short fromClient = watched[2 + 2 * i].revents;
      const short fromServer = watched[3 + 2 * i].revents;
      bool open = true;
      // Hang-ups and errors come here too; the read then returns 0 or less and the pair is closed.
      if (fromClient != 0) {
        const ssize_t got = read(pair.client, buffer, sizeof buffer);
        bool cut = false;
        if (got > 0) {
          std::lock_guard<std::mutex> hold(fLock);
          if (!fMarker.empty() && std::string_view(buffer, static_cast<size_t>(got)).find(fMarker) != std::string_view::npos) {
            // The marker works once, so the same statement sent again passes.
            fMarker.clear();
            cut = true;
          }
        }
        // Sent on even when the connection is to be cut, since the server must get the statement.
        open = got > 0 && WriteAll(pair.server, buffer, got);
        if (open && cut) {
          // The statement reached the server and ran: its answer is read and lost.
          pollfd answer{pair.server, POLLIN, 0};
          // Waits up to ten seconds, and counts a cut only when an answer really came; the other
          // pairs stand still meanwhile.
          if (poll(&answer, 1, 10000) > 0 && read(pair.server, buffer, sizeof buffer) > 0)
            ++fCuts;
          open = false;
        }
      }
      // Skipped after a cut, so nothing more reaches the client.
      if (open && fromServer != 0) {
        const ssize_t got = read(pair.server, buffer, sizeof buffer);
        open = got > 0 && WriteAll(pair.client, buffer, got);
      }
      if (open) {
        kept.push_back(pair);
      } else {
        close(pair.client);
        close(pair.server);
      }
    }
    pairs = std::move(kept);
  }
  // Connections still open at the stop are closed here, by the thread that owns them.
  for (const Pair& pair : pairs) {
    close(pair.client);
    close(pair.server);
  }
}
