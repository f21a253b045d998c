#pragma once
// The sysop's console for a board nobody sits in front of: the door has no
// terminal of its own, keeps the screen model as always, and serves it on a
// Unix socket to telvo-console, which a sysop runs from an ssh session.
//
// One sysop is attached at a time. On attach they get the whole screen from
// the model, then every update; their keys are decoded as a local terminal's
// are. The caller never waits for them: an update the socket has no room for
// is dropped, and the screen is repainted from the model once it drains.
//
// Every wait of the door polls one descriptor for local keys. Here that is an
// epoll descriptor over the listening socket and every connection, so a new
// sysop, their keys and a drained socket all wake the door the same way, and
// ReadKey does what they ask.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/console_listener.h"
#include "platform/console_protocol.h"
#include "platform/key_decoder.h"
#include "platform/node_status.h"
#include "platform/screen_model.h"
#include "platform/screen_renderer.h"

namespace telvo {

class SocketConsole final : public Console {
 public:
  // The status source is asked at most once a second, while the door reads
  // keys, for the status file beside the socket.
  SocketConsole(std::unique_ptr<ConsoleListener> listener, Clock& clock,
                NodeStatusSource status);
  // Lets the attached sysop go and removes the socket and status files.
  ~SocketConsole() override;
  SocketConsole(const SocketConsole&) = delete;
  SocketConsole& operator=(const SocketConsole&) = delete;

  void Write(std::string_view bytes) override;
  void PutGlyphs(int row, int col, std::string_view bytes,
                 Attribute attr) override;
  void MoveCursor(int row, int col) override;
  void SetAttribute(Attribute attr) override { model_.SetAttribute(attr); }
  void ShowCursor(bool visible) override;
  void Bell() override;

  int CursorRow() const override { return model_.CursorRow(); }
  int CursorColumn() const override { return model_.CursorColumn(); }
  Cell CellAt(int row, int col) const override { return model_.At(row, col); }

  void SetVisible(bool visible) override;

  std::string ReadKey() override;
  int KeyFd() const override { return suspended_ ? -1 : epoll_fd_; }
  int KeyDeadlineMillis() const override;

  // The terminal of the attached sysop's shell (a pty whose other side their
  // telvo-console relays); -1 while nobody is attached.
  int TerminalFd() const override { return watcher_.shell_terminal; }
  void Suspend() override;
  void Resume() override;

  bool Attached() const { return watcher_.fd >= 0; }
  const std::string& SocketPath() const { return listener_->path(); }

 private:
  struct Watcher {
    int fd = -1;
    std::string user;
    std::string since;
    int shell_terminal = -1;
    // An update was dropped: repaint once the socket has room again.
    bool behind = false;
  };

  void Serve();
  void AcceptPeers();
  void Attach(int fd, uid_t uid, bool take);
  void Detach(std::string_view reason);
  void ReadWatcher();
  void CatchUp();
  void Render();
  void Send(std::string_view screen_bytes);
  void SendControl(ConsoleMessage kind);
  void WatchForRoom(bool room);
  void Forget(int fd);
  void PublishStatus();

  ScreenModel model_;
  ScreenRenderer renderer_;
  KeyDecoder keys_;
  Clock& clock_;
  std::unique_ptr<ConsoleListener> listener_;
  NodeStatusSource status_;
  int epoll_fd_ = -1;
  // Connected, but not yet said what they want.
  struct Greeter {
    int fd;
    uid_t uid;
  };
  std::vector<Greeter> greeters_;
  Watcher watcher_;
  bool visible_ = true;
  bool suspended_ = false;
  std::string out_;
  std::string published_;
  std::int64_t published_at_ = -1;
};

}  // namespace telvo
