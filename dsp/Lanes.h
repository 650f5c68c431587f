#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
#else
 #error "The kernels' SIMD lanes need SSE2, which every 64-bit x86 processor has"
#endif

// Marks a lambda that holds a kernel's per-sample work: inlined into its loop, the loop's values
// stay in registers across it instead of being saved and restored around a call.
#if defined(__GNUC__)
 #define VELMOR_INLINE_STEP __attribute__ ((always_inline))
#else
 #define VELMOR_INLINE_STEP
#endif

namespace velmor
{

// The kernels are written once over a lane type T and run as either of:
//
//   float      one channel (or one value);
//   SimdFloat  four SSE lanes: the two channels side by side as (left, right, left, right), or
//              four consecutive samples of one channel.
//
// A kernel uses only the arithmetic operators, comparisons (a bool for float, a SimdMask for
// SimdFloat) and the helpers below, each with one overload per type. Every SIMD lane performs
// exactly the scalar operations in the same order, so the two types give the same bits; the
// strict float contraction setting of the build keeps the compiler from fusing either.

struct SimdMask
{
    __m128 bits;
};

struct SimdFloat
{
    __m128 v = _mm_setzero_ps();

    SimdFloat() noexcept = default;
    /** Every lane the same value; lets constants and scalars mix with lanes. */
    SimdFloat (float x) noexcept : v (_mm_set1_ps (x)) {}
    explicit SimdFloat (__m128 x) noexcept : v (x) {}

    /** The two channels side by side: (left, right, left, right). */
    static SimdFloat stereo (float left, float right) noexcept { return SimdFloat (_mm_setr_ps (left, right, left, right)); }
    static SimdFloat load (const float* aligned16) noexcept { return SimdFloat (_mm_load_ps (aligned16)); }
    static SimdFloat loadUnaligned (const float* p) noexcept { return SimdFloat (_mm_loadu_ps (p)); }
    void store (float* aligned16) const noexcept { _mm_store_ps (aligned16, v); }
    void storeUnaligned (float* p) const noexcept { _mm_storeu_ps (p, v); }

    float lane0() const noexcept { return _mm_cvtss_f32 (v); }
    float lane1() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
};

inline SimdFloat operator+ (SimdFloat a, SimdFloat b) noexcept { return SimdFloat (_mm_add_ps (a.v, b.v)); }
inline SimdFloat operator- (SimdFloat a, SimdFloat b) noexcept { return SimdFloat (_mm_sub_ps (a.v, b.v)); }
inline SimdFloat operator* (SimdFloat a, SimdFloat b) noexcept { return SimdFloat (_mm_mul_ps (a.v, b.v)); }
inline SimdFloat operator/ (SimdFloat a, SimdFloat b) noexcept { return SimdFloat (_mm_div_ps (a.v, b.v)); }
/** Flips the sign bit, as scalar negation does. */
inline SimdFloat operator- (SimdFloat a) noexcept { return SimdFloat (_mm_xor_ps (a.v, _mm_set1_ps (-0.0f))); }

inline SimdMask operator<(SimdFloat a, SimdFloat b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
inline SimdMask operator> (SimdFloat a, SimdFloat b) noexcept { return { _mm_cmpgt_ps (a.v, b.v) }; }
inline SimdMask operator<= (SimdFloat a, SimdFloat b) noexcept { return { _mm_cmple_ps (a.v, b.v) }; }
inline SimdMask operator>= (SimdFloat a, SimdFloat b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }
inline SimdMask operator| (SimdMask a, SimdMask b) noexcept { return { _mm_or_ps (a.bits, b.bits) }; }
inline SimdMask operator& (SimdMask a, SimdMask b) noexcept { return { _mm_and_ps (a.bits, b.bits) }; }

// ---------------------------------------------------------------- helpers, one overload per type

inline bool anyLane (bool m) noexcept { return m; }
inline bool anyLane (SimdMask m) noexcept { return _mm_movemask_ps (m.bits) != 0; }
inline bool allLanes (bool m) noexcept { return m; }
inline bool allLanes (SimdMask m) noexcept { return _mm_movemask_ps (m.bits) == 15; }
/** The mask as bits, lane i in bit i. */
inline int laneBits (bool m) noexcept { return m ? 1 : 0; }
inline int laneBits (SimdMask m) noexcept { return _mm_movemask_ps (m.bits); }
inline bool laneIsSet (bool m, int) noexcept { return m; }
inline bool laneIsSet (SimdMask m, int i) noexcept { return ((_mm_movemask_ps (m.bits) >> (i & 3)) & 1) != 0; }

/** The lanes of whenSet where the mask is set, the others from otherwise. */
inline float select (bool m, float whenSet, float otherwise) noexcept { return m ? whenSet : otherwise; }
inline SimdFloat select (SimdMask m, SimdFloat whenSet, SimdFloat otherwise) noexcept
{
    return SimdFloat (_mm_or_ps (_mm_and_ps (m.bits, whenSet.v), _mm_andnot_ps (m.bits, otherwise.v)));
}

/** A mask for "no lane yet" in a kernel's accumulated decisions. */
template <typename T>
auto noLanes() noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return false;
    else
        return SimdMask { _mm_setzero_ps() };
}

/** Set where the value is finite: v - v is zero for every finite v and NaN otherwise. */
inline bool finiteLanes (float v) noexcept { return std::isfinite (v); }
inline SimdMask finiteLanes (SimdFloat v) noexcept { return { _mm_cmpeq_ps (_mm_sub_ps (v.v, v.v), _mm_setzero_ps()) }; }

inline float absolute (float v) noexcept { return std::abs (v); }
inline SimdFloat absolute (SimdFloat v) noexcept { return SimdFloat (_mm_andnot_ps (_mm_set1_ps (-0.0f), v.v)); }

/** v limited to [lo, hi]; a NaN passes through in both forms (min/max return their second operand
    when either is a NaN). */
inline float clampLanes (float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }
inline SimdFloat clampLanes (SimdFloat v, SimdFloat lo, SimdFloat hi) noexcept
{
    return SimdFloat (_mm_max_ps (lo.v, _mm_min_ps (hi.v, v.v)));
}

/** The largest whole number not above v; the SIMD form truncates and steps down, which is exact
    while |v| < 2^31 (callers check the result's range, which catches the rest). */
inline float floorLanes (float v) noexcept { return std::floor (v); }
inline SimdFloat floorLanes (SimdFloat v) noexcept
{
    const __m128 truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v.v));
    return SimdFloat (_mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, v.v), _mm_set1_ps (1.0f))));
}

/** v rounded toward zero by the conversion instructions, exact while |v| < 2^31. */
inline float truncateLanes (float v) noexcept { return static_cast<float> (static_cast<int> (v)); }
inline SimdFloat truncateLanes (SimdFloat v) noexcept { return SimdFloat (_mm_cvtepi32_ps (_mm_cvttps_epi32 (v.v))); }

/** -v where the mask is set, v elsewhere: only the sign bit changes, as scalar negation. */
inline float negateWhere (bool m, float v) noexcept { return m ? -v : v; }
inline SimdFloat negateWhere (SimdMask m, SimdFloat v) noexcept
{
    return SimdFloat (_mm_xor_ps (v.v, _mm_and_ps (m.bits, _mm_set1_ps (-0.0f))));
}

/** 2^i for whole i within [-126, 127], built from its exponent bits. */
inline float powerOfTwo (float i) noexcept
{
    const auto bits = static_cast<std::uint32_t> (static_cast<int> (i) + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return scale;
}

inline SimdFloat powerOfTwo (SimdFloat i) noexcept
{
    return SimdFloat (_mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (_mm_cvttps_epi32 (i.v), _mm_set1_epi32 (127)), 23)));
}

/** f applied to each lane on its own, for the rare steps that need a library call. */
template <typename F>
float perLane (float v, F&& f) noexcept { return f (v); }
template <typename F>
SimdFloat perLane (SimdFloat v, F&& f) noexcept
{
    alignas (16) float values[4];
    v.store (values);
    return SimdFloat (_mm_setr_ps (f (values[0]), f (values[1]), f (values[2]), f (values[3])));
}

/** Lane i of v (float has one). */
inline float laneOf (float v, int) noexcept { return v; }
inline float laneOf (SimdFloat v, int i) noexcept
{
    switch (i & 3)
    {
        case 0: return v.lane0();
        case 1: return v.lane1();
        case 2: return _mm_cvtss_f32 (_mm_shuffle_ps (v.v, v.v, _MM_SHUFFLE (2, 2, 2, 2)));
        default: return _mm_cvtss_f32 (_mm_shuffle_ps (v.v, v.v, _MM_SHUFFLE (3, 3, 3, 3)));
    }
}

/** Four consecutive entries around each lane's position in its own circular buffer of size
    entries: with w the whole part of at (truncated, at >= 0), lane i of points[j] is
    buffers[i][w_i + offset + j], an index below 0 or from size up wrapped once as a scalar read
    of a circular line does (so each must lie within [-size, 2 size)). float reads buffers[0].
    Away from the ends each lane's run is one unaligned load, and the runs are transposed. */
inline void gatherRuns (const float* const* buffers, int size, float at, int offset, float (&points)[4]) noexcept
{
    const int start = static_cast<int> (at) + offset;
    const float* const buffer = buffers[0];

    if (start >= 0 && start + 3 < size)
    {
        for (int j = 0; j < 4; ++j)
            points[j] = buffer[start + j];
        return;
    }

    for (int j = 0; j < 4; ++j)
    {
        int index = start + j;
        if (index < 0)
            index += size;
        else if (index >= size)
            index -= size;
        points[j] = buffer[index];
    }
}

inline void gatherRuns (const float* const* buffers, int size, SimdFloat at, int offset, SimdFloat (&points)[4]) noexcept
{
    // The offset goes into the addresses rather than the lanes, a step off the read's path.
    const __m128i whole = _mm_cvttps_epi32 (at.v);
    const __m128i inside = _mm_and_si128 (_mm_cmpgt_epi32 (whole, _mm_set1_epi32 (-1 - offset)),
                                          _mm_cmplt_epi32 (whole, _mm_set1_epi32 (size - 3 - offset)));

    if (_mm_movemask_epi8 (inside) != 0xffff)
    {
        alignas (16) float values[4][4];
        for (int i = 0; i < 4; ++i)
        {
            float run[4];
            gatherRuns (buffers + i, size, laneOf (at, i), offset, run);
            for (int j = 0; j < 4; ++j)
                values[j][i] = run[j];
        }
        for (int j = 0; j < 4; ++j)
            points[j] = SimdFloat::load (values[j]);
        return;
    }

    __m128 r0 = _mm_loadu_ps (buffers[0] + (offset + _mm_cvtsi128_si32 (whole)));
    __m128 r1 = _mm_loadu_ps (buffers[1] + (offset + _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, _MM_SHUFFLE (1, 1, 1, 1)))));
    __m128 r2 = _mm_loadu_ps (buffers[2] + (offset + _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, _MM_SHUFFLE (2, 2, 2, 2)))));
    __m128 r3 = _mm_loadu_ps (buffers[3] + (offset + _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, _MM_SHUFFLE (3, 3, 3, 3)))));
    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
    points[0] = SimdFloat (r0);
    points[1] = SimdFloat (r1);
    points[2] = SimdFloat (r2);
    points[3] = SimdFloat (r3);
}

/** Two buffers read as two channels side by side, (left, right, left, right). */
struct StereoSources
{
    const float* left;
    const float* right;
};

/** gatherRuns for two channels side by side: lanes 0 and 2 read left, 1 and 3 read right, and
    at holds the two channels' positions as (left, right, left, right), so the two runs serve all
    four lanes. float is one channel and reads left. */
inline void gatherRuns (StereoSources sources, int size, float at, int offset, float (&points)[4]) noexcept
{
    gatherRuns (&sources.left, size, at, offset, points);
}

inline void gatherRuns (StereoSources sources, int size, SimdFloat at, int offset, SimdFloat (&points)[4]) noexcept
{
    const __m128i whole = _mm_cvttps_epi32 (at.v);
    const int left = _mm_cvtsi128_si32 (whole);
    const int right = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, _MM_SHUFFLE (1, 1, 1, 1)));

    __m128 l, r;
    if (left + offset >= 0 && left + offset + 3 < size && right + offset >= 0 && right + offset + 3 < size)
    {
        l = _mm_loadu_ps (sources.left + (left + offset));
        r = _mm_loadu_ps (sources.right + (right + offset));
    }
    else
    {
        alignas (16) float runs[2][4];
        gatherRuns (&sources.left, size, laneOf (at, 0), offset, runs[0]);
        gatherRuns (&sources.right, size, laneOf (at, 1), offset, runs[1]);
        l = _mm_load_ps (runs[0]);
        r = _mm_load_ps (runs[1]);
    }

    const __m128 low = _mm_unpacklo_ps (l, r), high = _mm_unpackhi_ps (l, r);
    points[0] = SimdFloat (_mm_movelh_ps (low, low));
    points[1] = SimdFloat (_mm_movehl_ps (low, low));
    points[2] = SimdFloat (_mm_movelh_ps (high, high));
    points[3] = SimdFloat (_mm_movehl_ps (high, high));
}

/** f (a) and f (b) for two values that each hold two channels as (left, right, left, right): the
    SIMD form packs them into one, (a's left, a's right, b's left, b's right), for a single call
    and spreads the halves back; float calls f twice. f must work lane by lane. */
template <typename F>
void applyToBoth (float a, float b, F&& f, float& fa, float& fb) noexcept
{
    fa = f (a);
    fb = f (b);
}

template <typename F>
void applyToBoth (SimdFloat a, SimdFloat b, F&& f, SimdFloat& fa, SimdFloat& fb) noexcept
{
    const SimdFloat both = f (SimdFloat (_mm_movelh_ps (a.v, b.v)));
    fa = SimdFloat (_mm_movelh_ps (both.v, both.v));
    fb = SimdFloat (_mm_movehl_ps (both.v, both.v));
}

/** The first (or last) two lanes of a and b, interleaved: (a0, b0, a1, b1), (a2, b2, a3, b3). */
inline SimdFloat interleaveLow (SimdFloat a, SimdFloat b) noexcept { return SimdFloat (_mm_unpacklo_ps (a.v, b.v)); }
inline SimdFloat interleaveHigh (SimdFloat a, SimdFloat b) noexcept { return SimdFloat (_mm_unpackhi_ps (a.v, b.v)); }

/** The lanes from (or to) 16-byte aligned memory; float uses the first value. */
template <typename T>
T loadLanes (const float* aligned16) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return *aligned16;
    else
        return SimdFloat::load (aligned16);
}

/** One sample's channels stored side by side (left, right) as the two-channel lanes (left, right,
    left, right); float takes the one channel. */
template <typename T>
T loadChannels (const float* p) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return *p;
    else
    {
        const __m128i pair = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p));
        return SimdFloat (_mm_castsi128_ps (_mm_shuffle_epi32 (pair, _MM_SHUFFLE (1, 0, 1, 0))));
    }
}

inline void storeLanes (float v, float* aligned16) noexcept { *aligned16 = v; }
inline void storeLanes (SimdFloat v, float* aligned16) noexcept { v.store (aligned16); }

/** How many consecutive values one T holds when it walks along a buffer. */
template <typename T>
constexpr int laneCount = std::is_same_v<T, float> ? 1 : 4;

/** laneCount<T> consecutive values from (or to) memory of any alignment. */
template <typename T>
T loadUnalignedLanes (const float* p) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return *p;
    else
        return SimdFloat::loadUnaligned (p);
}

inline void storeUnalignedLanes (float v, float* p) noexcept { *p = v; }
inline void storeUnalignedLanes (SimdFloat v, float* p) noexcept { v.storeUnaligned (p); }

/** a and b interleaved: p = a0 b0 a1 b1 ... */
inline void storeInterleaved (float* p, float a, float b) noexcept
{
    p[0] = a;
    p[1] = b;
}

inline void storeInterleaved (float* p, SimdFloat a, SimdFloat b) noexcept
{
    _mm_storeu_ps (p, _mm_unpacklo_ps (a.v, b.v));
    _mm_storeu_ps (p + 4, _mm_unpackhi_ps (a.v, b.v));
}

// ---------------------------------------------------------------- state structs

// A kernel's state is a struct template S<T> whose fields are all T. These move a pair of
// one-channel states into the two-channel form and back, field by field.

template <template <typename> class S>
S<SimdFloat> stereoOf (const S<float>& left, const S<float>& right) noexcept
{
    constexpr int n = sizeof (S<float>) / sizeof (float);
    static_assert (sizeof (S<SimdFloat>) == n * sizeof (SimdFloat), "every field of a lane state is one lane value");

    float l[n], r[n];
    std::memcpy (l, &left, sizeof (l));
    std::memcpy (r, &right, sizeof (r));
    S<SimdFloat> both;
    SimdFloat lanes[n];
    for (int i = 0; i < n; ++i)
        lanes[i] = SimdFloat::stereo (l[i], r[i]);
    std::memcpy (&both, lanes, sizeof (lanes));
    return both;
}

template <template <typename> class S>
S<float> channelOf (const S<SimdFloat>& both, int channel) noexcept
{
    constexpr int n = sizeof (S<float>) / sizeof (float);
    static_assert (sizeof (S<SimdFloat>) == n * sizeof (SimdFloat), "every field of a lane state is one lane value");

    alignas (16) float lanes[n][4];
    std::memcpy (lanes, &both, sizeof (lanes));
    float values[n];
    for (int i = 0; i < n; ++i)
        values[i] = lanes[i][channel & 3];
    S<float> one;
    std::memcpy (&one, values, sizeof (values));
    return one;
}

/** One channel's state as lanes of T: the left one for float, the left and the right side by
    side for SimdFloat. */
template <typename T, template <typename> class S>
S<T> stateLanes (const S<float>& left, const S<float>& right) noexcept
{
    if constexpr (std::is_same_v<T, SimdFloat>)
    {
        return stereoOf (left, right);
    }
    else
    {
        (void) right;
        return left;
    }
}

/** Back from stateLanes: the left channel's state, and with SimdFloat the right's. */
template <template <typename> class S, typename T>
void keepStateLanes (const S<T>& lanes, S<float>& left, S<float>& right) noexcept
{
    if constexpr (std::is_same_v<T, SimdFloat>)
    {
        left = channelOf (lanes, 0);
        right = channelOf (lanes, 1);
    }
    else
    {
        (void) right;
        left = lanes;
    }
}

} // namespace velmor
