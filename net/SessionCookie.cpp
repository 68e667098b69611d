/*
 * Defines the single string shared by all who include the header.
 */
#include "net/SessionCookie.h"

std::string g_strCookie;
