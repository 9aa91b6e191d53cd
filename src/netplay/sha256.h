// SHA-256 and HMAC-SHA-256, for proving a shared key without sending it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

using Digest = std::array<uint8_t, 32>;

Digest Sha256(const uint8_t* data, size_t size);
Digest HmacSha256(const std::string& key, const uint8_t* data, size_t size);
