// SHA-256 of bytes, as `sha256sum` and CMake's file(SHA256) give it, so that
// a file can be checked against the digest the build took of it.
#pragma once

#include <string>
#include <string_view>

namespace formats {

// The digest of `bytes` in 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace formats
