// Fuzz target: everything that expands bytes from outside. The input is taken as an implode
// stream, as a packed block and as a run-length block; none may crash or write out of bounds.
// It is also packed and expanded again, which must give it back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/files/compressor.h"
#include "platform/implode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> input(data, size);
    static std::vector<uint8_t> out(1 << 16);

    platform::ExplodeResult r = platform::explode(input, out);
    if (r.produced > out.size()) std::abort();
    compressor.decompress(input, out);
    int32_t n = unpack_rle(input, out);
    if (n > int32_t(out.size())) std::abort();

    std::vector<uint8_t> packed(Compressor::packed_bound(size));
    int32_t length = compressor.compress(input, packed);
    std::vector<uint8_t> back(size);
    if (length <= 0 ||
        compressor.decompress(std::span(packed).first(size_t(length)), back) != int32_t(size)) {
        std::abort();
    }
    if (size > 0 && std::memcmp(back.data(), data, size) != 0) std::abort();

    std::vector<uint8_t> rle(rle_bound(size));
    int32_t rle_length = pack_rle(input, rle);
    if (rle_length < 8 ||
        unpack_rle(std::span(rle).first(size_t(rle_length)), back) != int32_t(size)) {
        std::abort();
    }
    if (size > 0 && std::memcmp(back.data(), data, size) != 0) std::abort();
    return 0;
}
