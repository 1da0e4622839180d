// A packed list of integers and byte blocks handed to a thread or a callback
// as one value. The block does not record which element is which: sender and
// receiver agree on the layout (elements are numbered from 1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ArgElement {
    std::int32_t number = 0;
    // A byte element does not carry its length; the sender packs it as an integer.
    std::string bytes;
};

struct ArgBlock {
    std::vector<ArgElement> elements;
};

ArgElement packInt(std::int32_t value);
ArgElement packBytes(std::string_view bytes);
ArgBlock packArgBlock(std::vector<ArgElement> elements);

// 0 for an element the block does not have. With release the element is freed.
std::int32_t unpackInt(ArgBlock& block, int n, bool release = false);
// The first length bytes of element n, never more than the element holds.
std::string unpackBytes(ArgBlock& block, int n, std::int64_t length, bool release = false);

// Layout of one received HTTP request (parseRequestBlock).
constexpr int kConnSocket = 1;
constexpr int kRequestData = 2;
constexpr int kRequestLength = 3;
