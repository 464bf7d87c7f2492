// The evaluation network's integer weights: read from the file embedded in the
// binary at start-up, or from another file for comparison (EVALFILE).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vostrel {

constexpr int NETWORK_FEATURES = 32;  // accumulator width per square
constexpr int NETWORK_HIDDEN = 32;    // head width
constexpr uint32_t NETWORK_MAX_ROWS = 32768;
// Integer scales. Row weights, a square's sums and activations and the pool
// are in units of 1/NETWORK_QR: fine enough that the rounding of a row shared
// by many squares does not add up in the pool. The pool enters the head
// shifted down to units of 1/NETWORK_QA, the head's activations lie in
// [0, NETWORK_QA], its weights are times NETWORK_QW and NETWORK_QO, and the
// output is the value times NETWORK_QA * NETWORK_QO.
constexpr int NETWORK_QR = 1024;
constexpr int NETWORK_POOL_DOWNSHIFT = 3;
constexpr int NETWORK_QA = NETWORK_QR >> NETWORK_POOL_DOWNSHIFT;
constexpr int NETWORK_QW = 256;
constexpr int NETWORK_QO = 256;
constexpr int NETWORK_POOL_SHIFT = 12;  // log2(NETWORK_QW * the pool's divisor 16)
constexpr uint32_t NETWORK_FORMAT_VERSION = 2;

struct NetworkWeights {
    alignas(64) int16_t rows[NETWORK_MAX_ROWS][NETWORK_FEATURES];
    alignas(64) int16_t bias[NETWORK_FEATURES];
    alignas(64) int16_t w1[2][NETWORK_HIDDEN][NETWORK_FEATURES];  // [white to move][hidden][feature]
    int32_t b1[2][NETWORK_HIDDEN];
    int16_t w2[2][NETWORK_HIDDEN];
    int32_t b2[2];
    int32_t scale = 0;  // search score per unit of the value
    uint32_t rowCount = 0;
};

// Checks and reads a weights file's bytes into `into`. On failure returns
// false with the reason in `error` and leaves `into` unchanged.
bool readNetworkWeights(const uint8_t* data, size_t size, NetworkWeights& into, std::string& error);

// The weights the engine evaluates with, and whether they are usable. Inline:
// the accumulator reads them for every row it replaces.
namespace detail {
extern NetworkWeights loadedNetworkWeights;
}
inline const NetworkWeights& networkWeights() { return detail::loadedNetworkWeights; }
bool networkReady();
// Loads the embedded weights once (later calls do nothing); false with the
// reason when they are damaged.
bool loadEmbeddedNetwork(std::string& error);
// Loads a weights file in place of the current weights; on failure the
// current ones stay.
bool loadNetworkFile(const std::string& path, std::string& error);

// CRC-32 as zlib computes it, which the training tool writes.
uint32_t crc32Of(const uint8_t* data, size_t size);

}  // namespace vostrel
