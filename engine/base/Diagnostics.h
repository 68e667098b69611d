// Silences one known false warning around the statements that trip it, so that the rest of the
// file is still checked.
#pragma once

// GCC 12 (-O2) inlines libstdc++'s insertion at the front of a string, as in `"," + std::to_string(n)`,
// and then reports a memcpy overlap that cannot happen (-Wrestrict). Which statements trip it
// depends on inlining, so the pair goes around the ones that do and nowhere else.
#if defined(__GNUC__) && !defined(__clang__)
#define VANTOR_NO_BOGUS_RESTRICT_BEGIN \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define VANTOR_NO_BOGUS_RESTRICT_END _Pragma("GCC diagnostic pop")
#else
#define VANTOR_NO_BOGUS_RESTRICT_BEGIN
#define VANTOR_NO_BOGUS_RESTRICT_END
#endif
