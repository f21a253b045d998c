#pragma once
// The telnet protocol as the door speaks it to a caller's client: commands
// taken out of the bytes the caller sends, option negotiation answered, and
// the door's own bytes made safe to put on the wire. It does no I/O of its
// own, so every byte of it can be tested without a connection; TelnetLine
// moves the bytes.
//
// The door wants a plain 8-bit stream: it offers binary transmission both
// ways, echoes itself and suppresses go-ahead, and refuses every other option.
// Negotiation follows the "Q method": a side only answers a request that
// changes an option's state, so two parties can never loop.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace telvo {

namespace telnet {

inline constexpr std::uint8_t kSe = 240;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kIac = 255;

inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kEcho = 1;
inline constexpr std::uint8_t kSuppressGoAhead = 3;

}  // namespace telnet

class TelnetProtocol {
 public:
  // The door's opening requests: it will send binary, echo and suppress
  // go-ahead, and asks the caller's client to send binary.
  std::string Offers();

  // Takes bytes as they came from the caller's client: appends what the
  // caller typed to data, and what the door must answer to replies. A
  // command may be split across calls. IAC IAC is one 255 byte; CR NUL and
  // CR LF become CR.
  void Receive(std::string_view wire, std::string& data, std::string& replies);

  // The door's bytes as they go on the wire: 255 doubled, and a CR that no
  // LF follows sent as CR NUL until binary transmission is agreed.
  std::string Encode(std::string_view bytes) const;

  // Whether an option is in force on the door's side and on the caller's.
  bool DoorDoes(std::uint8_t option) const { return door_[option] == kYes; }
  bool CallerDoes(std::uint8_t option) const { return caller_[option] == kYes; }

 private:
  enum OptionState : std::uint8_t { kNo, kYes, kWantYes };
  enum ParseState : std::uint8_t {
    kData,
    kCommand,  // after IAC
    kOption,   // after IAC WILL, WONT, DO or DONT
    kSubnegotiation,
    kSubnegotiationIac,
  };

  void Command(std::uint8_t byte, std::string& data);
  void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);
  void Data(std::uint8_t byte, std::string& data);

  std::array<OptionState, 256> door_{};
  std::array<OptionState, 256> caller_{};
  ParseState state_ = kData;
  std::uint8_t verb_ = 0;
  bool after_cr_ = false;
};

}  // namespace telvo
