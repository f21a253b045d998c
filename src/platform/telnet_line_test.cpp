#include "platform/telnet_line.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>

#include "testing/line_io.h"

namespace telvo {
namespace {

using namespace telnet;

constexpr int kLimitMs = 10000;
constexpr int kNaws = 31;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int byte : bytes) text.push_back(static_cast<char>(byte));
  return text;
}

const std::string kOffers =
    Bytes({kIac, kWill, kBinary, kIac, kWill, kEcho, kIac, kWill,
           kSuppressGoAhead, kIac, kDo, kBinary});
// What a client that wants the same as the door answers to its offers.
const std::string kAgreed =
    Bytes({kIac, kDo, kBinary, kIac, kDo, kEcho, kIac, kDo, kSuppressGoAhead,
           kIac, kWill, kBinary});

// The door's end of a connection and the client's.
struct Connection {
  Connection() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    door = fds[0];
    client = fds[1];
  }
  ~Connection() {
    close(door);
    if (client >= 0) close(client);
  }

  void ClientSends(std::string_view bytes) const {
    ASSERT_EQ(write(client, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  // Reads until count bytes came or nothing comes for the limit.
  std::string ClientReads(std::size_t count) const {
    return testing::ReadBytes(client, count);
  }
  // Whatever is waiting for the client right now.
  std::string ClientReadsWaiting() const {
    std::string got;
    char buffer[4096];
    pollfd p{client, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
      ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  int door = -1;
  int client = -1;
};

TEST(TelnetLine, OffersOnceAndPassesEveryByteThroughTheProtocol) {
  Connection connection;
  TelnetLine line(connection.door);
  line.Open();
  EXPECT_EQ(connection.ClientReads(kOffers.size()), kOffers);
  line.Close();
  line.Open();  // the connection, and what was agreed on it, carries over
  EXPECT_EQ(connection.ClientReadsWaiting(), "");

  // Every byte typed, between the client's answers and a window size report;
  // XON and XOFF pause output as on any line and are not input.
  std::string typed, wire = kAgreed;
  for (int b = 0; b < 256; ++b) {
    if (b == 17 || b == 19) continue;
    typed.push_back(static_cast<char>(b));
    wire.push_back(static_cast<char>(b));
    if (b == 255) wire.push_back(static_cast<char>(b));
    if (b == 'P') wire += Bytes({kIac, kSb, kNaws, 0, 80, 0, 25, kIac, kSe});
  }
  // The client sends CR NUL for the CR that is followed by 14.
  wire.insert(wire.find('\r') + 1, 1, '\0');
  connection.ClientSends(wire);
  EXPECT_EQ(testing::ReceiveBytes(line, typed.size()), typed);
  EXPECT_FALSE(line.DataReady());
  EXPECT_TRUE(line.protocol().DoorDoes(kBinary));
  EXPECT_TRUE(line.protocol().CallerDoes(kBinary));

  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  line.Send(all);
  std::string expected = all;
  expected.push_back(static_cast<char>(255));
  EXPECT_EQ(connection.ClientReads(expected.size()), expected);
}

// A window 80 by 19 reports a 19 inside its subnegotiation: that is no XOFF,
// and output must go on; a typed XOFF and XON still pause and resume it.
TEST(TelnetLine, FlowControlActsOnTypedBytesOnly) {
  Connection connection;
  TelnetLine line(connection.door);
  line.Open();
  connection.ClientReads(kOffers.size());
  connection.ClientSends(kAgreed +
                         Bytes({kIac, kSb, kNaws, 0, 80, 0, 19, kIac, kSe}));
  EXPECT_FALSE(line.DataReady());
  auto sending =
      std::async(std::launch::async, [&] { line.Send("still talking"); });
  if (sending.wait_for(std::chrono::milliseconds(kLimitMs)) !=
      std::future_status::ready) {
    ADD_FAILURE() << "output stopped by a 19 inside a subnegotiation";
    connection.ClientSends(Bytes({17}));
  }
  sending.get();
  EXPECT_EQ(connection.ClientReads(13), "still talking");

  connection.ClientSends(Bytes({19}));
  EXPECT_FALSE(line.DataReady());
  std::thread resume([&] {
    // The door is held by the XOFF until the caller sends XON.
    connection.ClientSends(Bytes({17}));
  });
  line.Send("resumed");
  resume.join();
  EXPECT_EQ(connection.ClientReads(7), "resumed");
}

TEST(TelnetLine, CommandsAloneAreNoInputButAreAnsweredEvenWhenFlushed) {
  Connection connection;
  TelnetLine line(connection.door);
  line.Open();
  connection.ClientReads(kOffers.size());

  // A command split over two packets, and nothing typed.
  connection.ClientSends(Bytes({kIac, kWill}));
  connection.ClientSends(Bytes({kNaws}));
  pollfd p{line.InputFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, kLimitMs), 1);
  EXPECT_FALSE(line.DataReady());
  EXPECT_EQ(line.GetByte(), 0);
  EXPECT_EQ(connection.ClientReads(3), Bytes({kIac, kDont, kNaws}));
  // Nothing is left for a wait to wake up for.
  EXPECT_EQ(poll(&p, 1, 0), 0);

  connection.ClientSends("junk" + Bytes({kIac, kDo, 5}) + "more");
  ASSERT_EQ(poll(&p, 1, kLimitMs), 1);
  line.Flush();
  EXPECT_FALSE(line.DataReady());
  EXPECT_EQ(connection.ClientReads(3), Bytes({kIac, kWont, 5}));
  connection.ClientSends("k");
  EXPECT_EQ(testing::ReceiveBytes(line, 1), "k");
}

TEST(TelnetLine, HangUpIsALostCarrierAndDroppingDtrShutsTheConnection) {
  {
    Connection connection;
    TelnetLine line(connection.door);
    line.Open();
    int watched = 0;
    line.ArmCarrierWatch([&] { ++watched; });
    connection.ClientSends("x" + Bytes({kIac}));
    close(connection.client);
    connection.client = -1;
    EXPECT_TRUE(line.NoCarrier());
    EXPECT_FALSE(line.DataReady());
    EXPECT_EQ(watched, 1);
  }
  {
    Connection connection;
    TelnetLine line(connection.door);
    line.Open();
    connection.ClientReads(kOffers.size());
    line.SetDtr(false);
    EXPECT_TRUE(line.NoCarrier());
    line.Send("gone");
    char byte;
    EXPECT_EQ(read(connection.client, &byte, 1), 0);
  }
}

}  // namespace
}  // namespace telvo
