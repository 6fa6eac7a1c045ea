// <regex> for the tests, without GCC 12's false "may be used uninitialized" warning about the
// std::function member of its matcher (it comes from the library's own code, inlined).
#pragma once
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif
