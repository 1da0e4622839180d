/*
 * Builds and reads the positional blocks that carry a request to its callback. Packing fills
 * either the number or the bytes of an element, and unpacking goes through elementAt, so a missing
 * element yields 0 or an empty string.
 */
#include "api/arg_block.h"

#include <algorithm>
#include <utility>

namespace {

ArgElement* elementAt(ArgBlock& block, int n) {
    // The test for n < 1 comes first because a negative n would become a huge value in the cast.
    if (n < 1 || static_cast<std::size_t>(n) > block.elements.size()) return nullptr;
    return &block.elements[static_cast<std::size_t>(n) - 1];
}

}  // namespace

ArgElement packInt(std::int32_t value) {
    ArgElement element;
    element.number = value;
    return element;
}

ArgElement packBytes(std::string_view bytes) {
    ArgElement element;
    element.bytes.assign(bytes.data(), bytes.size());
    return element;
}

ArgBlock packArgBlock(std::vector<ArgElement> elements) {
    return ArgBlock{std::move(elements)};
}

std::int32_t unpackInt(ArgBlock& block, int n, bool release) {
    ArgElement* element = elementAt(block, n);
    if (!element) return 0;
    std::int32_t value = element->number;
    // The slot is reset, not erased, so later elements keep their numbers.
    if (release) *element = ArgElement{};
    return value;
}

std::string unpackBytes(ArgBlock& block, int n, std::int64_t length, bool release) {
    ArgElement* element = elementAt(block, n);
    if (!element) return {};
    // A length larger than the element (a sender's mistake) must not read past it.
    std::size_t count = length <= 0 ? 0 : std::min<std::uint64_t>(element->bytes.size(), length);
    std::string bytes = element->bytes.substr(0, count);
    if (release) *element = ArgElement{};
    return bytes;
}
