// The account summary of a portal reply (login and registration) read into the session state.
#pragma once

#include <string>

// Applies "AccountID" (only when not 0), "UserName", "UserFullname", "TotalBit" and "TotalBac" of
// the reply body, in that order. The balances are 64-bit. A body that does not parse changes
// nothing; a missing key, or one of another JSON type (a balance written with a fraction or
// exponent too), reads as 0 or the empty text. False when the body is no JSON object.
bool readAccountSummary(const std::string& body);

// The account a reply logs in: its "AccountID" when that is an integer above 0, otherwise 0. A
// reply without one logs nobody in, however it parses.
int summaryAccountId(const std::string& body);
