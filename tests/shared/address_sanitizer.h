// Whether this build runs under AddressSanitizer, for the cases that need
// the plain program's memory: its address space, or an allocator that fails
// instead of aborting. g++ defines __SANITIZE_ADDRESS__; clang, before it
// did too, told only through __has_feature.
#ifndef GLOSSARIN_TESTS_ADDRESS_SANITIZER_H
#define GLOSSARIN_TESTS_ADDRESS_SANITIZER_H

#if defined(__SANITIZE_ADDRESS__)
#define GLOSSARIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLOSSARIN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef GLOSSARIN_ADDRESS_SANITIZER
#define GLOSSARIN_ADDRESS_SANITIZER 0
#endif

inline constexpr bool address_sanitizer = GLOSSARIN_ADDRESS_SANITIZER;

#endif
