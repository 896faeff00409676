/*
 * Holds the fixed texts of failed answers, as inline constants so that the files including them
 * share one definition.
 */
#pragma once

namespace Korvane::Cryptsum::Server::ErrorTexts {

// The error texts of the API. The game recognises some of them by their exact
// text, so they are part of the protocol.
inline constexpr const char* kNotAuthorized = "Not Authorized";
inline constexpr const char* kUnknownTask = "Unknown Task";
inline constexpr const char* kInvalidAppCredentials = "Invalid App Credentials";
inline constexpr const char* kUnknownAppUser = "Unknown App User";
inline constexpr const char* kInvalidAppUserPasscode = "Invalid App User Passcode";
inline constexpr const char* kNoAppUser = "No App User";
inline constexpr const char* kInvalidName = "Invalid Name";
inline constexpr const char* kInvalidValue = "Invalid Value";
inline constexpr const char* kInvalidData = "Invalid Data";
inline constexpr const char* kNameOrUserRequired = "Name or AppUsername is required";
// Also the answer to an EventId that is not a positive whole number and to a board name that
// begins with "Event_" but carries no valid id, so it does not prove that an id was looked up.
inline constexpr const char* kUnknownEvent = "Unknown Event";
inline constexpr const char* kNotJoined = "Not Joined To Event";
inline constexpr const char* kEventNotRunning = "Event Not Running";
inline constexpr const char* kEventCompleted = "Event Completed";
inline constexpr const char* kInvalidCode = "Invalid Code";
// RecordService answers a failed write with this text and puts the cause in the log alone.
inline constexpr const char* kServerError = "Server Error";
inline constexpr const char* kTooManyRequests = "Too Many Requests";
inline constexpr const char* kRequestTooLarge = "Request Too Large";
inline constexpr const char* kBadRequest = "Bad Request";
inline constexpr const char* kServerBusy = "Server Busy";

}  // namespace Korvane::Cryptsum::Server::ErrorTexts
