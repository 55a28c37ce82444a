// A bounded random-mutation driver for the decoder's fuzz entry, for builds without
// libFuzzer: seeds are one encoded message of every kind, mutated by bit flips, byte
// writes, insertions, deletions, cuts and splices.
//   fuzz_rooms_mutate [iterations] [seed]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/rooms/RoomProtocol.h"
#include "platform/rooms/SampleMessages.h"

// The fuzz target is linked in; it reports a broken property by aborting, so its return value is
// ignored below.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    // Text that is not a number parses as 0, which here means no iterations.
    uint64_t iterations = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2'000'000;
    uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    // One generator drives every random choice, so the same build with the same arguments repeats
    // a run.
    std::mt19937_64 rng(seed);
    std::vector<std::vector<uint8_t>> corpus;
    for (const auto& m : zarvel::testing::SampleMessages())
        corpus.push_back(zarvel::platform::rooms::Encode(m));
    // Gives an index in [0, n), or 0 for n == 0 to avoid a modulo by zero; callers must still
    // check before indexing an empty buffer.
    auto pick = [&](size_t n) { return n == 0 ? 0 : size_t(rng() % n); };

    auto start = std::chrono::steady_clock::now();
    uint64_t decoded = 0;
    for (uint64_t i = 0; i < iterations; ++i) {
        // A copy, so the one to four stacked edits leave the corpus entry as it was.
        std::vector<uint8_t> input = corpus[pick(corpus.size())];
        int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 6) {
                case 0:
                    if (!input.empty()) input[pick(input.size())] ^= uint8_t(1u << (rng() % 8));
                    break;
                case 1:
                    if (!input.empty()) input[pick(input.size())] = uint8_t(rng());
                    break;
                case 2:
                    // The + 1 admits the end position, which also lets an emptied input grow
                    // again.
                    input.insert(input.begin() + pick(input.size() + 1), uint8_t(rng()));
                    break;
                case 3:
                    if (!input.empty()) input.erase(input.begin() + pick(input.size()));
                    break;
                case 4:
                    // Shortens or keeps the input: 10 bytes end up as 0 to 10.
                    input.resize(pick(input.size() + 1));
                    break;
                case 5: {
                    const auto& other = corpus[pick(corpus.size())];
                    size_t from = pick(other.size());
                    input.insert(input.begin() + pick(input.size() + 1), other.begin() + from,
                                 other.end());
                    break;
                }
            }
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
        // The entry returns 0 for refused and accepted input alike, so the driver decodes again to
        // tell them apart.
        if (zarvel::platform::rooms::Decode(input).status !=
            zarvel::platform::rooms::DecodeStatus::Ok)
            continue;
        ++decoded;
        // Inputs that decode join the corpus, so mutations reach deeper fields.
        if (corpus.size() < 4096) corpus.push_back(std::move(input));
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Reached only when no input ended the process, which is what the closing words rest on.
    std::printf("%llu inputs in %.1f s, %llu decoded, corpus %zu, no fault\n",
                (unsigned long long)iterations, seconds, (unsigned long long)decoded,
                corpus.size());
    return 0;
}
