/*
 * Reads and checks a weights file and installs it as the engine's weights. A file must begin with
 * the magic, end with a CRC-32 of everything before it, carry header fields that match the
 * compiled network shape and the pattern row count, and then hold the arrays in a fixed order with
 * no bytes left over. The weights are built in a temporary first and copied over the loaded
 * weights only after every check passes. The embedded file is read once on first request;
 * loadNetworkFile can replace the weights later and also sets the ready flag.
 */
#include "eval/network_weights.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "eval/network_patterns.h"

// The shipped weights, put into the binary by the assembler (the path comes
// from the build).
#ifndef VOSTREL_NETWORK_PATH
#error "VOSTREL_NETWORK_PATH names the weights file to embed"
#endif
// Places the file's bytes in read-only data at a 64-byte boundary, with one label at the start and
// one at the end, so the size is the difference of the two.
asm(".section .rodata\n"
    ".balign 64\n"
    "vostrelNetworkData:\n"
    ".incbin \"" VOSTREL_NETWORK_PATH "\"\n"
    "vostrelNetworkEnd:\n"
    ".previous\n");
// C linkage keeps the names unmangled so they match the assembler labels.
extern "C" const uint8_t vostrelNetworkData[];
extern "C" const uint8_t vostrelNetworkEnd[];

namespace vostrel {

namespace detail {
NetworkWeights loadedNetworkWeights;
}

namespace {

constexpr char MAGIC[8] = {'V', 'O', 'S', 'T', 'R', 'L', 'N', 'N'};
// The magic, ten 32-bit header fields and the 32-bit scale; the size check adds the four-byte CRC.
constexpr size_t HEADER_BYTES = 8 + 10 * 4 + 4;

bool ready = false;

// Reads little-endian values in order, and tells when the data ran out.
struct Reader {
    const uint8_t* at;
    const uint8_t* end;
    bool overrun = false;

    // On a short read the output and the position stay as they were and the overrun flag sticks,
    // so one check after all the reads covers every one of them.
    template <class T>
    void read(T* out, size_t count) {
        const size_t bytes = count * sizeof(T);
        if (size_t(end - at) < bytes) {
            overrun = true;
            return;
        }
        std::memcpy(out, at, bytes);  // the file and this machine are little-endian
        at += bytes;
    }
    uint32_t u32() {
        uint32_t v = 0;
        read(&v, 1);
        return v;
    }
};

}  // namespace

uint32_t crc32Of(const uint8_t* data, size_t size) {
    // The lookup table is built once on the first call; the CRC starts at and is finished with all
    // ones.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool readNetworkWeights(const uint8_t* data, size_t size, NetworkWeights& into, std::string& error) {
    // The pattern numbering must exist before networkRowCount is compared with the file's row
    // count.
    initNetworkPatterns();
    if (size < HEADER_BYTES + 4 || std::memcmp(data, MAGIC, sizeof MAGIC) != 0) {
        error = "not a weights file";
        return false;
    }
    uint32_t stored = 0;
    // The stored CRC is the file's last four bytes, read in the machine's order, which is
    // little-endian.
    std::memcpy(&stored, data + size - 4, 4);
    if (crc32Of(data, size - 4) != stored) {
        error = "checksum mismatch (damaged file)";
        return false;
    }
    // The reader covers the bytes after the magic and before the CRC.
    Reader in{data + sizeof MAGIC, data + size - 4};
    const uint32_t version = in.u32(), features = in.u32(), hidden = in.u32(), rows = in.u32(), cells = in.u32();
    const uint32_t qr = in.u32(), downshift = in.u32(), qw = in.u32(), qo = in.u32(), poolShift = in.u32();
    if (version != NETWORK_FORMAT_VERSION) {
        error = "format version " + std::to_string(version) + ", expected " + std::to_string(NETWORK_FORMAT_VERSION);
        return false;
    }
    if (features != NETWORK_FEATURES || hidden != NETWORK_HIDDEN || cells != NETWORK_CELLS || qr != NETWORK_QR ||
        downshift != NETWORK_POOL_DOWNSHIFT || qw != NETWORK_QW || qo != NETWORK_QO ||
        poolShift != NETWORK_POOL_SHIFT || rows != networkRowCount()) {
        error = "a network of another shape";
        return false;
    }
    // The temporary is value-initialised, so rows past the file's `rows` stay zero.
    auto w = std::make_unique<NetworkWeights>();
    int32_t scale = 0;
    in.read(&scale, 1);
    in.read(&w->rows[0][0], size_t(rows) * NETWORK_FEATURES);
    in.read(w->bias, NETWORK_FEATURES);
    in.read(&w->w1[0][0][0], 2 * NETWORK_HIDDEN * NETWORK_FEATURES);
    in.read(&w->b1[0][0], 2 * NETWORK_HIDDEN);
    in.read(&w->w2[0][0], 2 * NETWORK_HIDDEN);
    in.read(w->b2, 2);
    // Leftover bytes count as a wrong length just as missing ones do.
    if (in.overrun || in.at != in.end) {
        error = "wrong length";
        return false;
    }
    if (scale <= 0) {
        error = "no score scale";
        return false;
    }
    w->scale = scale;
    w->rowCount = rows;
    std::memcpy(&into, w.get(), sizeof(NetworkWeights));
    return true;
}

bool networkReady() { return ready; }

bool loadEmbeddedNetwork(std::string& error) {
    static std::once_flag once;
    static std::string embeddedError;
    std::call_once(once, [] {
        ready = readNetworkWeights(vostrelNetworkData, size_t(vostrelNetworkEnd - vostrelNetworkData),
                                   detail::loadedNetworkWeights, embeddedError);
    });
    // The reason from the one load is reported on every call.
    error = embeddedError;
    return ready;
}

bool loadNetworkFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // On failure the loaded weights and the ready flag keep their previous values.
    if (!readNetworkWeights(bytes.data(), bytes.size(), detail::loadedNetworkWeights, error)) {
        error = path + ": " + error;
        return false;
    }
    ready = true;
    return true;
}

}  // namespace vostrel
