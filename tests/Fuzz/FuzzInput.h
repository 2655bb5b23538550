#pragma once

// Reading a fuzz input in pieces, and writing seeds in the same layout. Numbers are little-endian; a piece past the
// input's end reads as zeros, so that every input means something.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VeskFuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : at(data), left(size) {}

    template <class T> T Number() {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<std::uint64_t>(Byte()) << (8 * i);
        return static_cast<T>(value);
    }

    std::uint8_t Byte() {
        if (left == 0)
            return 0;
        --left;
        return *at++;
    }

    // Up to max bytes, ended early by a line feed (which is taken and not kept).
    std::string Line(std::size_t max) {
        std::string line;
        while (left > 0 && line.size() < max) {
            const char c = static_cast<char>(Byte());
            if (c == '\n')
                break;
            line += c;
        }
        return line;
    }

    std::vector<std::uint8_t> Bytes(std::size_t count) {
        const std::size_t n = std::min(count, left);
        std::vector<std::uint8_t> bytes(at, at + n);
        at += n;
        left -= n;
        return bytes;
    }

    std::vector<std::uint8_t> Rest() { return Bytes(left); }
    std::size_t Left() const { return left; }

private:
    const std::uint8_t* at;
    std::size_t left;
};

// The seed side of FuzzInput.
class SeedBytes {
public:
    template <class T> SeedBytes& Number(T value) {
        const auto bits = static_cast<std::uint64_t>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return *this;
    }
    SeedBytes& Byte(std::uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    SeedBytes& Line(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back('\n');
        return *this;
    }
    SeedBytes& Append(const void* data, std::size_t size) {
        const auto* from = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), from, from + size);
        return *this;
    }

    std::vector<std::uint8_t> bytes;
};

} // namespace VeskFuzz
