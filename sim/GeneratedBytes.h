#pragma once

#include <QtGlobal>
#include <algorithm>

// Bytes of a large file made on demand from a seed: any stretch can be made
// (and checked) on its own, so a file of hundreds of MB is never held.
struct GeneratedBytes {
    quint32 seed = 0;
    qint64 size = 0;

    // The byte at `offset`: one byte of a mixed 64-bit word per 8 offsets.
    static quint8 at(quint32 seed, qint64 offset) {
        return quint8(word(seed, offset / 8) >> (8 * (offset % 8)));
    }
    // Writes bytes [offset, offset + count) clipped to the size; returns how
    // many.
    qint64 fill(qint64 offset, char* out, qint64 count) const {
        const qint64 n = std::clamp<qint64>(size - offset, 0, count);
        for (qint64 i = 0; i < n; ++i)
            out[i] = char(at(seed, offset + i));
        return n;
    }

private:
    // splitmix64 of the seed and the word's index.
    static quint64 word(quint32 seed, qint64 index) {
        quint64 z = (quint64(seed) << 40) ^ quint64(index);
        z += 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};
