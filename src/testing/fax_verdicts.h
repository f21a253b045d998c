/*
 * Holds the exact texts that tests search for in the fax dispatch's output, so every test compares
 * against one spelling.
 */
#pragma once
// What the fax dispatch tells a caller, word for word, as tests expect it.

#include <string_view>

namespace telvo::testing {

inline constexpr std::string_view kTollFree = "Toll Free Faxing Authorized";
inline constexpr std::string_view kNotLocal = "Not a Local Number!";
inline constexpr std::string_view kNoCredits =
    "Sorry, You do not have Long Distance Authorization";
// This text differs from kNoCredits only by the '!' after "Sorry", which lets a test tell the two
// refusals apart.
inline constexpr std::string_view kNoAuthorization =
    "Sorry!, You do not have Long Distance Authorization";
inline constexpr std::string_view kExhausted =
    "Sorry, You have exhausted Long Distance Authorization";
inline constexpr std::string_view kLastCheck =
    "Sorry, Not Enough Page Credits Remaining";
inline constexpr std::string_view kNoFile = "No file to send!";
// The text stops after "successfully ", so it matches only the start of the message.
inline constexpr std::string_view kSent = "Your file has been successfully ";
inline constexpr std::string_view kBusy =
    "Line Busy, Unable to send your Fax at this time, please try later";
inline constexpr std::string_view kPleaseWait =
    "Please Wait, Your Fax is being sent...";

}  // namespace telvo::testing
