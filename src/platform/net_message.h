#pragma once
// The completion message: a WinPopup message (the Messenger service's protocol) that
// Samba's smbclient sends as `smbclient -M RECIPIENT -N` with the text on its standard
// input. A machine without smbclient sends nothing.
#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace ostrivane {

// How long smbclient may take before it is stopped, and how often it is looked at.
inline constexpr uint32_t kNetMessageLimitMs = 15000;
inline constexpr uint32_t kNetMessagePollMs = 20;

// Sends text to recipient and waits until smbclient ends, stopping it (and whatever it
// started) once kNetMessageLimitMs have passed on clock. The recipient and the text go
// to smbclient unchanged, as one argument and as its input; its output is discarded and
// its result not looked at. True when smbclient was started. Nothing is started when
// smbclient is not installed, when the recipient is empty, or when it begins with "-"
// (smbclient would read it as an option).
bool SendNetMessage(const std::string& recipient, const std::string& text, IClock& clock);

}  // namespace ostrivane
