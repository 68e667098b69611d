// The session cookie: captured from a login reply (captureCookie), sent with every portal request
// and hub handshake. The protocol owns it so that it needs nothing of the session state above it;
// app/Session.h re-exports it with the rest of the session. Main thread only.
#pragma once

#include <string>

extern std::string g_strCookie;  // " NAME=VALUE" as the reply set it; empty: no session
