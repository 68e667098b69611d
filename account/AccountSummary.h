// The account summary of a portal reply (login and registration) read into the session state, and
// the tracking message both forms send when the player gets in.
#pragma once

#include <string>

// Applies "AccountID" (only when not 0), "UserName", "UserFullname", "TotalBit" and "TotalBac" of
// the reply body, in that order. A body that does not parse changes nothing; a missing key, or one
// of another JSON type, reads as 0 or the empty text.
void readAccountSummary(const std::string& body);

// The bridge message "appTracking" with {"eventName": eventName, "eventType": 0, "value": 0,
// "opt": ""}.
void sendAppTracking(const std::string& eventName);
