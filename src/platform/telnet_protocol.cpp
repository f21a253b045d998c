#include "platform/telnet_protocol.h"

namespace telvo {
namespace {

using namespace telnet;

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;

bool DoorMay(std::uint8_t option) {
  return option == kBinary || option == kEcho || option == kSuppressGoAhead;
}

bool CallerMay(std::uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead;
}

void Put(std::string& out, std::uint8_t verb, std::uint8_t option) {
  out.push_back(static_cast<char>(kIac));
  out.push_back(static_cast<char>(verb));
  out.push_back(static_cast<char>(option));
}

}  // namespace

std::string TelnetProtocol::Offers() {
  std::string out;
  for (std::uint8_t option : {kBinary, kEcho, kSuppressGoAhead}) {
    if (door_[option] != kNo) continue;
    door_[option] = kWantYes;
    Put(out, kWill, option);
  }
  if (caller_[kBinary] == kNo) {
    caller_[kBinary] = kWantYes;
    Put(out, kDo, kBinary);
  }
  return out;
}

void TelnetProtocol::Data(std::uint8_t byte, std::string& data) {
  // A client ends a line with CR LF or CR NUL; the door expects the CR alone.
  if (after_cr_ && (byte == kLf || byte == 0)) {
    after_cr_ = false;
    return;
  }
  after_cr_ = byte == kCr;
  data.push_back(static_cast<char>(byte));
}

void TelnetProtocol::Command(std::uint8_t byte, std::string& data) {
  switch (byte) {
    case kIac:
      after_cr_ = false;
      data.push_back(static_cast<char>(kIac));
      state_ = kData;
      return;
    case kWill:
    case kWont:
    case kDo:
    case kDont:
      verb_ = byte;
      state_ = kOption;
      return;
    case kSb:
      state_ = kSubnegotiation;
      return;
    default:
      // NOP, go-ahead, break, interrupt, are-you-there ...: nothing the door
      // acts on, and none of them is the caller's input.
      state_ = kData;
      return;
  }
}

void TelnetProtocol::Negotiate(std::uint8_t verb, std::uint8_t option,
                               std::string& replies) {
  const bool about_door = verb == kDo || verb == kDont;
  OptionState& state = about_door ? door_[option] : caller_[option];
  const bool enable = verb == kWill || verb == kDo;
  const std::uint8_t agree = about_door ? kWill : kDo;
  const std::uint8_t refuse = about_door ? kWont : kDont;

  if (enable) {
    if (state == kWantYes) {
      state = kYes;  // the answer to the door's own offer
    } else if (state == kNo) {
      const bool supported = about_door ? DoorMay(option) : CallerMay(option);
      if (supported) state = kYes;
      Put(replies, supported ? agree : refuse, option);
    }
  } else {
    if (state == kYes) Put(replies, refuse, option);
    state = kNo;
  }
}

void TelnetProtocol::Receive(std::string_view wire, std::string& data,
                             std::string& replies) {
  for (char c : wire) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (state_) {
      case kData:
        if (byte == kIac) {
          state_ = kCommand;
        } else {
          Data(byte, data);
        }
        break;
      case kCommand:
        Command(byte, data);
        break;
      case kOption:
        Negotiate(verb_, byte, replies);
        state_ = kData;
        break;
      case kSubnegotiation:
        // Window sizes, terminal types ...: the door asks for none of them,
        // so whatever a client reports anyway is skipped whole.
        if (byte == kIac) state_ = kSubnegotiationIac;
        break;
      case kSubnegotiationIac:
        if (byte == kSe) {
          state_ = kData;
        } else if (byte == kIac) {
          state_ = kSubnegotiation;  // a 255 inside the parameters
        } else {
          // A client that never ended its subnegotiation: take this as the
          // command it is rather than swallow the rest of the call.
          Command(byte, data);
        }
        break;
    }
  }
}

std::string TelnetProtocol::Encode(std::string_view bytes) const {
  const bool binary = DoorDoes(kBinary);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16 + 4);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    out.push_back(static_cast<char>(byte));
    if (byte == kIac) {
      out.push_back(static_cast<char>(kIac));
    } else if (byte == kCr && !binary &&
               (i + 1 == bytes.size() ||
                static_cast<std::uint8_t>(bytes[i + 1]) != kLf)) {
      // Outside binary mode a bare CR must be followed by NUL.
      out.push_back('\0');
    }
  }
  return out;
}

}  // namespace telvo
