#include "core/ssimulacra2.h"

#include "core/cancel_token.h"
#include "core/error.h"
#include "core/parallel_for.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace vistrel {

namespace {

constexpr int kScales = 6;
constexpr int kReach = 4;             // the blur kernel's taps reach this far each side
constexpr int kRing = 2 * kReach + 1; // rows of blurred input a blurred output row needs
constexpr int kBlockRows = 128;
constexpr int kBlockCols = 512;
constexpr int kLanes = 8; // independent partial sums, so the sums vectorise
constexpr float kC2 = 0.0009f;

// The published weights. One row per channel (X, Y, B) and scale (0..5), each of the mean of
// the ssim, artifact and detail maps, then of their 4-norms.
// clang-format off
constexpr double kWeights[108] = {
    // X, scales 0 to 5
    0.0, 0.0007376606707406586, 0.0, 0.0, 0.0007793481682867309, 0.0,
    0.0, 0.0004371155730107379, 0.0, 1.1041726426657346, 0.00066284834129271, 0.00015231632783718752,
    0.0, 0.0016406437456599754, 0.0, 1.8422455520539298, 11.441172603757666, 0.0,
    0.0007989109436015163, 0.000176816438078653, 0.0, 1.8787594979546387, 10.94906990605142, 0.0,
    0.0007289346991508072, 0.9677937080626833, 0.0, 0.00014003424285435884, 0.9981766977854967, 0.00031949755934435053,
    0.0004550992113792063, 0.0, 0.0, 0.0013648766163243398, 0.0, 0.0,
    // Y, scales 0 to 5
    0.0, 0.0, 0.0, 7.466890328078848, 0.0, 17.445833984131262,
    0.0006235601634041466, 0.0, 0.0, 6.683678146179332, 0.00037724407979611296, 1.027889937768264,
    225.20515300849274, 0.0, 0.0, 19.213238186143016, 0.0011401524586618361, 0.001237755635509985,
    176.39317598450694, 0.0, 0.0, 24.43300999870476, 0.28520802612117757, 0.0004485436923833408,
    0.0, 0.0, 0.0, 34.77906344483772, 44.835625328877896, 0.0,
    0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
    // B, scales 0 to 5
    0.0, 0.0008680556573291698, 0.0, 0.0, 0.0, 0.0,
    0.0, 0.0005313191874358747, 0.0, 0.00016533814161379112, 0.0, 0.0,
    0.0, 0.0, 0.0, 0.0004179171803251336, 0.0017290828234722833, 0.0,
    0.0020827005846636437, 0.0, 0.0, 8.826982764996862, 23.19243343998926, 0.0,
    95.1080498811086, 0.9863978034400682, 0.9834382792465353, 0.0012286405048278493, 171.2667255897307, 0.9807858872435379,
    0.0, 0.0, 0.0, 0.0005130064588990679, 0.0, 0.00010854057858411537,
};
// clang-format on

// The weight of (channel, scale, norm, map) when `scales` scales were measured: the weights are
// taken in order for the scales there are, so a picture with fewer scales uses the first ones.
double weightOf(int channel, int scale, int norm, int map, int scales) {
    return kWeights[((channel * scales + scale) * 2 + norm) * 3 + map];
}

// The Gaussian of sigma 1.5 as a sum of three truncated cosines (Charalampidis' recursive
// Gaussian, 2016): N = round(3.2795 sigma + 0.2546), frequencies (2k + 1) pi / 2N, the weights
// beta solved from three conditions: the kernel sums to 1, has the Gaussian's spread, and
// follows the Gaussian's frequency response at the three frequencies. The recursive filter's
// response is beta_1 cos(w_1 d) + beta_3 cos(w_3 d) + beta_5 cos(w_5 d) for |d| < N and 0
// beyond, so it is applied here directly as that nine-tap kernel: exact in float, where the
// recursion, whose poles lie on the unit circle, gathers rounding errors along a row.
std::array<float, kReach + 1> makeKernel() {
    const double sigma = 1.5;
    const double radius = std::round(3.2795 * sigma + 0.2546);
    const double pi = 3.141592653589793238;
    const double w[3] = {pi / (2 * radius), 3 * pi / (2 * radius), 5 * pi / (2 * radius)};
    const double p[3] = {1 / std::tan(w[0] / 2), -1 / std::tan(w[1] / 2), 1 / std::tan(w[2] / 2)};
    const double r[3] = {p[0] * p[0] / std::sin(w[0]), -p[1] * p[1] / std::sin(w[1]),
                         p[2] * p[2] / std::sin(w[2])};
    double rho[3];
    for (int i = 0; i < 3; ++i)
        rho[i] = std::exp(-0.5 * sigma * sigma * w[i] * w[i]) / radius;
    const double d13 = p[0] * r[1] - r[0] * p[1];
    const double d35 = p[1] * r[2] - r[1] * p[2];
    const double d51 = p[2] * r[0] - r[2] * p[0];
    const double zeta15 = d35 / d13, zeta35 = d51 / d13;
    // Solve [p; r; zeta15 zeta35 1] beta = gamma by Cramer's rule.
    const double m[3][3] = {{p[0], p[1], p[2]}, {r[0], r[1], r[2]}, {zeta15, zeta35, 1.0}};
    const double gamma[3] = {1.0, radius * radius - sigma * sigma,
                             zeta15 * rho[0] + zeta35 * rho[1] + rho[2]};
    auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double whole = det(m);
    double beta[3];
    for (int k = 0; k < 3; ++k) {
        double replaced[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                replaced[i][j] = j == k ? gamma[i] : m[i][j];
        beta[k] = det(replaced) / whole;
    }
    std::array<float, kReach + 1> taps{};
    for (int d = 0; d <= kReach; ++d)
        taps[d] =
            float(beta[0] * std::cos(w[0] * d) + beta[1] * std::cos(w[1] * d) + beta[2] * std::cos(w[2] * d));
    return taps;
}

const std::array<float, kReach + 1>& kernel() {
    static const std::array<float, kReach + 1> taps = makeKernel();
    return taps;
}

const std::array<float, 256>& linearOfByte() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            t[i] = float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table;
}

// Linear light of one picture at one scale, a plane per channel (red, green, blue).
struct LinearPlanes {
    int width = 0, height = 0;
    // Left uninitialised when made: halve() writes every value, on all its threads at once.
    std::unique_ptr<float[]> plane[3];
};

// Where a scale's linear light comes from: the 8-bit picture itself at the first scale, the
// averaged planes after it.
struct Source {
    const Picture* picture = nullptr;
    const LinearPlanes* planes = nullptr;
    int width = 0, height = 0;

    // Red, green and blue of row y, columns [x0, x1), into r, g, b from index 0.
    void row(int y, int x0, int x1, float* r, float* g, float* b) const {
        if (picture) {
            const std::array<float, 256>& lin = linearOfByte();
            const std::uint8_t* px = picture->row(y) + std::size_t(x0) * 3;
            for (int x = 0; x < x1 - x0; ++x, px += 3) {
                b[x] = lin[px[0]];
                g[x] = lin[px[1]];
                r[x] = lin[px[2]];
            }
        } else {
            const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x0);
            std::memcpy(r, planes->plane[0].get() + at, sizeof(float) * std::size_t(x1 - x0));
            std::memcpy(g, planes->plane[1].get() + at, sizeof(float) * std::size_t(x1 - x0));
            std::memcpy(b, planes->plane[2].get() + at, sizeof(float) * std::size_t(x1 - x0));
        }
    }
};

// The next scale: 2 x 2 averages, the last row and column repeated where a side is odd.
LinearPlanes halve(const Source& from, int threads, const std::atomic<bool>* cancel) {
    LinearPlanes out;
    out.width = (from.width + 1) / 2;
    out.height = (from.height + 1) / 2;
    for (std::unique_ptr<float[]>& plane : out.plane)
        plane.reset(new float[std::size_t(out.width) * std::size_t(out.height)]);
    parallelFor(
        out.height, threads,
        [&](int first, int last) {
            std::vector<float> rows(std::size_t(from.width) * 6 + 2);
            float* top[3] = {rows.data(), rows.data() + from.width, rows.data() + 2 * from.width};
            float* bottom[3] = {top[2] + from.width, top[2] + 2 * from.width, top[2] + 3 * from.width};
            for (int oy = first; oy < last; ++oy) {
                from.row(2 * oy, 0, from.width, top[0], top[1], top[2]);
                from.row(std::min(2 * oy + 1, from.height - 1), 0, from.width, bottom[0], bottom[1],
                         bottom[2]);
                for (int c = 0; c < 3; ++c) {
                    float* o = out.plane[c].get() + std::size_t(oy) * std::size_t(out.width);
                    const float* t = top[c];
                    const float* u = bottom[c];
                    for (int ox = 0; ox < from.width / 2; ++ox)
                        o[ox] = ((t[2 * ox] + t[2 * ox + 1]) + (u[2 * ox] + u[2 * ox + 1])) * 0.25f;
                    if (from.width % 2)
                        o[out.width - 1] = (t[from.width - 1] + u[from.width - 1]) * 0.5f;
                }
            }
        },
        std::max(1, 65536 / std::max(1, from.width)), cancel);
    return out;
}

// Cube root for the range the opsin mix takes (about 0.0038 to 1.01): a first guess from the
// float's bits, then two Halley steps (relative error below 3e-7, a few float steps). Branch-free,
// so it vectorises.
inline float cubeRoot(float x) {
    std::int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // A third of the bits, through float: the division then vectorises, and the guess needs
    // no more than the 24 bits a float keeps.
    bits = std::int32_t(float(bits) * (1.0f / 3.0f)) + 709921077;
    float y;
    std::memcpy(&y, &bits, sizeof y);
    for (int step = 0; step < 2; ++step) {
        const float y3 = y * y * y;
        y = y * (y3 + 2.0f * x) / (2.0f * y3 + x);
    }
    return y;
}

// Linear red, green, blue to the positive XYB the score compares: the opsin absorbance mix, a
// cube root less that of the bias, then X = 14 (l - m) / 2 + 0.42, Y = (l + m) / 2 + 0.01 and
// B = s - (l + m) / 2 + 0.55, which keeps every channel positive and of similar spread.
void toPositiveXyb(const float* __restrict r, const float* __restrict g, const float* __restrict b, int n,
                   float* __restrict outX, float* __restrict outY, float* __restrict outB) {
    constexpr float kBias = 0.0037930732552754493f;
    constexpr float m00 = 0.30f, m02 = 0.078f, m01 = 1.0f - m00 - m02;
    constexpr float m10 = 0.23f, m12 = 0.078f, m11 = 1.0f - m10 - m12;
    constexpr float m20 = 0.24342268924547819f, m21 = 0.20476744424496821f, m22 = 1.0f - m20 - m21;
    static const float biasRoot = float(std::cbrt(double(kBias)));
    const float negBiasRoot = -biasRoot;
    for (int i = 0; i < n; ++i) {
        const float l = cubeRoot(std::max(0.0f, m00 * r[i] + m01 * g[i] + m02 * b[i] + kBias)) + negBiasRoot;
        const float m = cubeRoot(std::max(0.0f, m10 * r[i] + m11 * g[i] + m12 * b[i] + kBias)) + negBiasRoot;
        const float s = cubeRoot(std::max(0.0f, m20 * r[i] + m21 * g[i] + m22 * b[i] + kBias)) + negBiasRoot;
        const float y = 0.5f * (l + m);
        outX[i] = 0.5f * (l - m) * 14.0f + 0.42f;
        outY[i] = y + 0.01f;
        outB[i] = (s - y) + 0.55f;
    }
}

// out[x] = sum of the kernel over in[x .. x + 2 kReach] (in is padded by kReach each side).
void blurRow(const float* in, int n, float* out) {
    const std::array<float, kReach + 1>& k = kernel();
    for (int x = 0; x < n; ++x) {
        const float* c = in + x + kReach;
        out[x] = k[0] * c[0] + k[1] * (c[-1] + c[1]) + k[2] * (c[-2] + c[2]) + k[3] * (c[-3] + c[3]) +
                 k[4] * (c[-4] + c[4]);
    }
}

// The three error maps of one row from the blurred quantities and the pixels themselves:
// ssim, the structure lost; artifact and detail, the local contrast gained and lost.
void errorMaps(const float* __restrict mu1, const float* __restrict mu2, const float* __restrict s11,
               const float* __restrict s22, const float* __restrict s12, const float* __restrict x1,
               const float* __restrict x2, int n, float* __restrict ssim, float* __restrict artifact,
               float* __restrict detail) {
    for (int x = 0; x < n; ++x) {
        const float m1 = mu1[x], m2 = mu2[x];
        const float dm = m1 - m2;
        const float numM = 1.0f - dm * dm;
        const float numS = 2.0f * (s12[x] - m1 * m2) + kC2;
        const float denS = (s11[x] - m1 * m1) + (s22[x] - m2 * m2) + kC2;
        ssim[x] = std::max(0.0f, 1.0f - numM * numS / denS);
        const float edge = (1.0f + std::fabs(x2[x] - m2)) / (1.0f + std::fabs(x1[x] - m1)) - 1.0f;
        artifact[x] = std::max(0.0f, edge);
        detail[x] = std::max(0.0f, -edge);
    }
}

// Adds v and v^4 over n values (n a multiple of kLanes) into sum and quartic.
void addSums(const float* v, int n, double& sum, double& quartic) {
    float s[kLanes] = {}, q[kLanes] = {};
    for (int x = 0; x < n; x += kLanes)
        for (int j = 0; j < kLanes; ++j) {
            const float a = v[x + j];
            const float a2 = a * a;
            s[j] += a;
            q[j] += a2 * a2;
        }
    for (int j = 0; j < kLanes; ++j) {
        sum += s[j];
        quartic += q[j];
    }
}

// The sums of one block: per channel, the ssim, artifact and detail values and their 4th powers.
struct BlockSums {
    double sum[3][3] = {};
    double quartic[3][3] = {};
};

// Where a scale writes its error map: a plane of the scale's size (the full-size map itself
// on the first scale), and the per-channel weights of the three maps on this scale.
struct MapTarget {
    float* plane = nullptr;
    int width = 0;
    float weight[3][3] = {};
};

// Measures rows [by0, by1) and columns [bx0, bx1) of one scale.
void measureBlock(const Source& a, const Source& b, int bx0, int bx1, int by0, int by1, BlockSums& sums,
                  const MapTarget& target) {
    const int width = a.width, height = a.height;
    const int tw = bx1 - bx0;
    const int twRound = (tw + kLanes - 1) / kLanes * kLanes;
    const int pw = twRound + 2 * kReach; // padded row: picture column bx0 - kReach + j at j
    const int left = bx0 - kReach;
    const int v0 = std::max(0, left) - left;
    const int v1 = std::min(width, bx1 + kReach) - left;
    const std::array<float, kReach + 1>& k = kernel();

    // Per ring slot: XYB of both pictures (padded rows, zero outside the picture) and the
    // five row-blurred quantities per channel: mu1, mu2, x1^2, x2^2, x1 x2.
    const std::size_t xybSize = std::size_t(6) * std::size_t(pw);
    const std::size_t blurSize = std::size_t(15) * std::size_t(twRound);
    std::vector<float> ringXyb(kRing * xybSize, 0.0f);
    std::vector<float> ringBlur(kRing * blurSize, 0.0f);
    std::vector<float> lin(std::size_t(6) * std::size_t(pw), 0.0f);
    std::vector<float> product(std::size_t(pw), 0.0f);
    std::vector<float> vert(std::size_t(5) * std::size_t(twRound), 0.0f);
    std::vector<float> maps(std::size_t(3) * std::size_t(twRound), 0.0f);
    std::vector<float> mapRow(target.plane ? std::size_t(twRound) : 0, 0.0f);

    auto xybOf = [&](int row, int picture, int channel) {
        return ringXyb.data() + std::size_t(row % kRing) * xybSize + std::size_t(picture * 3 + channel) * pw;
    };
    auto blurOf = [&](int row, int channel, int quantity) {
        return ringBlur.data() + std::size_t(row % kRing) * blurSize +
               std::size_t(channel * 5 + quantity) * twRound;
    };

    auto emit = [&](int o) {
        if (target.plane)
            std::fill(mapRow.begin(), mapRow.end(), 0.0f);
        for (int c = 0; c < 3; ++c) {
            for (int q = 0; q < 5; ++q) {
                float* out = vert.data() + std::size_t(q) * twRound;
                const float* centre = blurOf(o, c, q);
                for (int x = 0; x < twRound; ++x)
                    out[x] = k[0] * centre[x];
                for (int d = 1; d <= kReach; ++d) {
                    const float* up = o - d >= 0 ? blurOf(o - d, c, q) : nullptr;
                    const float* down = o + d < height ? blurOf(o + d, c, q) : nullptr;
                    if (up && down)
                        for (int x = 0; x < twRound; ++x)
                            out[x] += k[d] * (up[x] + down[x]);
                    else if (up || down) {
                        const float* one = up ? up : down;
                        for (int x = 0; x < twRound; ++x)
                            out[x] += k[d] * one[x];
                    }
                }
            }
            const float* mu1 = vert.data();
            const float* mu2 = mu1 + twRound;
            const float* s11 = mu2 + twRound;
            const float* s22 = s11 + twRound;
            const float* s12 = s22 + twRound;
            const float* x1 = xybOf(o, 0, c) + kReach;
            const float* x2 = xybOf(o, 1, c) + kReach;
            float* ssim = maps.data();
            float* artifact = ssim + twRound;
            float* detail = artifact + twRound;
            errorMaps(mu1, mu2, s11, s22, s12, x1, x2, twRound, ssim, artifact, detail);
            // The padding columns past the block hold no picture; they count for nothing.
            for (int m = 0; m < 3; ++m)
                std::fill(maps.begin() + std::ptrdiff_t(m) * twRound + tw,
                          maps.begin() + std::ptrdiff_t(m + 1) * twRound, 0.0f);
            for (int m = 0; m < 3; ++m)
                addSums(maps.data() + std::size_t(m) * twRound, twRound, sums.sum[c][m], sums.quartic[c][m]);
            if (target.plane) {
                const float w0 = target.weight[c][0], w1 = target.weight[c][1], w2 = target.weight[c][2];
                for (int x = 0; x < twRound; ++x)
                    mapRow[x] += w0 * ssim[x] + w1 * artifact[x] + w2 * detail[x];
            }
        }
        if (target.plane)
            std::copy(mapRow.begin(), mapRow.begin() + tw,
                      target.plane + std::size_t(o) * std::size_t(target.width) + std::size_t(bx0));
    };

    const int rowStart = std::max(0, by0 - kReach);
    const int rowEnd = std::min(height, by1 + kReach);
    int next = by0;
    float* linA[3] = {lin.data(), lin.data() + pw, lin.data() + 2 * pw};
    float* linB[3] = {lin.data() + 3 * pw, lin.data() + 4 * pw, lin.data() + 5 * pw};
    for (int r = rowStart; r < rowEnd; ++r) {
        a.row(r, left + v0, left + v1, linA[0] + v0, linA[1] + v0, linA[2] + v0);
        b.row(r, left + v0, left + v1, linB[0] + v0, linB[1] + v0, linB[2] + v0);
        toPositiveXyb(linA[0] + v0, linA[1] + v0, linA[2] + v0, v1 - v0, xybOf(r, 0, 0) + v0,
                      xybOf(r, 0, 1) + v0, xybOf(r, 0, 2) + v0);
        toPositiveXyb(linB[0] + v0, linB[1] + v0, linB[2] + v0, v1 - v0, xybOf(r, 1, 0) + v0,
                      xybOf(r, 1, 1) + v0, xybOf(r, 1, 2) + v0);
        for (int c = 0; c < 3; ++c) {
            const float* p1 = xybOf(r, 0, c);
            const float* p2 = xybOf(r, 1, c);
            blurRow(p1, twRound, blurOf(r, c, 0));
            blurRow(p2, twRound, blurOf(r, c, 1));
            for (int x = 0; x < pw; ++x)
                product[x] = p1[x] * p1[x];
            blurRow(product.data(), twRound, blurOf(r, c, 2));
            for (int x = 0; x < pw; ++x)
                product[x] = p2[x] * p2[x];
            blurRow(product.data(), twRound, blurOf(r, c, 3));
            for (int x = 0; x < pw; ++x)
                product[x] = p1[x] * p2[x];
            blurRow(product.data(), twRound, blurOf(r, c, 4));
        }
        while (next < by1 && r >= std::min(next + kReach, height - 1))
            emit(next++);
    }
}

// The measures of one scale: per channel and map, the mean and the 4-norm.
struct ScaleNorms {
    double mean[3][3] = {};
    double norm4[3][3] = {};
};

ScaleNorms measureScale(const Source& a, const Source& b, int threads, const std::atomic<bool>* cancel,
                        const MapTarget& target) {
    const int columns = (a.width + kBlockCols - 1) / kBlockCols;
    const int rows = (a.height + kBlockRows - 1) / kBlockRows;
    std::vector<BlockSums> blocks(std::size_t(columns) * std::size_t(rows));
    parallelFor(
        int(blocks.size()), threads,
        [&](int first, int last) {
            for (int i = first; i < last; ++i) {
                const int bx = i % columns, by = i / columns;
                measureBlock(a, b, bx * kBlockCols, std::min(a.width, (bx + 1) * kBlockCols), by * kBlockRows,
                             std::min(a.height, (by + 1) * kBlockRows), blocks[std::size_t(i)], target);
            }
        },
        1, cancel);
    BlockSums total;
    for (const BlockSums& block : blocks)
        for (int c = 0; c < 3; ++c)
            for (int m = 0; m < 3; ++m) {
                total.sum[c][m] += block.sum[c][m];
                total.quartic[c][m] += block.quartic[c][m];
            }
    ScaleNorms norms;
    const double perPixel = 1.0 / (double(a.width) * double(a.height));
    for (int c = 0; c < 3; ++c)
        for (int m = 0; m < 3; ++m) {
            norms.mean[c][m] = total.sum[c][m] * perPixel;
            norms.norm4[c][m] = std::sqrt(std::sqrt(total.quartic[c][m] * perPixel));
        }
    return norms;
}

// Adds a coarser scale's map (width x height, each pixel 2^scale pixels wide) to the full-size
// map, interpolated bilinearly between the coarse pixels' centres, so that the coarse scales
// show as smooth shading instead of squares.
void addEnlarged(const std::vector<float>& coarse, int width, int height, int scale, Ssimulacra2Map& map,
                 int threads, const std::atomic<bool>* cancel) {
    const float step = 1.0f / float(1 << scale);
    struct Tap {
        int first, second;
        float weight; // of the second
    };
    auto tapOf = [&](int full, int size) {
        const float at = std::clamp((float(full) + 0.5f) * step - 0.5f, 0.0f, float(size - 1));
        const int first = std::min(int(at), size - 1);
        return Tap{first, std::min(first + 1, size - 1), at - float(first)};
    };
    std::vector<Tap> columns(std::size_t(map.width));
    for (int fx = 0; fx < map.width; ++fx)
        columns[std::size_t(fx)] = tapOf(fx, width);
    parallelFor(
        map.height, threads,
        [&](int first, int last) {
            std::vector<float> row(static_cast<std::size_t>(width));
            for (int fy = first; fy < last; ++fy) {
                const Tap t = tapOf(fy, height);
                const float* up = coarse.data() + std::size_t(t.first) * std::size_t(width);
                const float* down = coarse.data() + std::size_t(t.second) * std::size_t(width);
                for (int x = 0; x < width; ++x)
                    row[std::size_t(x)] = up[x] + t.weight * (down[x] - up[x]);
                float* out = map.error.data() + std::size_t(fy) * std::size_t(map.width);
                for (int fx = 0; fx < map.width; ++fx) {
                    const Tap& c = columns[std::size_t(fx)];
                    const float left = row[std::size_t(c.first)], right = row[std::size_t(c.second)];
                    out[fx] += left + c.weight * (right - left);
                }
            }
        },
        std::max(1, 65536 / std::max(1, map.width)), cancel);
}

// A scale is measured while the one before it (the picture itself for the first) has both
// sides of at least the minimum, so the last scale may be smaller than that.
int scaleCount(int width, int height) {
    int scales = 0;
    for (int w = width, h = height; scales < kScales && w >= kSsimulacra2MinSide && h >= kSsimulacra2MinSide;
         ++scales) {
        if (scales > 0) {
            w = (w + 1) / 2;
            h = (h + 1) / 2;
        }
    }
    return scales;
}

} // namespace

double scoreOfWeightedError(double weightedError) {
    double s = weightedError * 0.9562382616834844;
    s = 2.326765642916932 * s - 0.020884521182843837 * s * s + 6.248496625763138e-05 * s * s * s;
    return s > 0 ? 100.0 - 10.0 * std::pow(s, 0.6276336467831387) : 100.0;
}

double ssimulacra2(const Picture& original, const Picture& distorted, int threads,
                   const std::atomic<bool>* cancel, Ssimulacra2Map* map) {
    if (original.empty() || distorted.empty())
        throw Error("Cannot score an empty picture");
    if (original.width() != distorted.width() || original.height() != distorted.height())
        throw Error("Cannot score pictures of different sizes: " + std::to_string(original.width()) + " x " +
                    std::to_string(original.height()) + " against " + std::to_string(distorted.width()) +
                    " x " + std::to_string(distorted.height()));
    if (original.width() < kSsimulacra2MinSide || original.height() < kSsimulacra2MinSide)
        throw Error("Cannot score a picture smaller than " + std::to_string(kSsimulacra2MinSide) + " x " +
                    std::to_string(kSsimulacra2MinSide) + " pixels");
    throwIfCancelled(cancel);

    const int scales = scaleCount(original.width(), original.height());
    if (map) {
        map->width = original.width();
        map->height = original.height();
        map->error.assign(std::size_t(map->width) * std::size_t(map->height), 0.0f);
    }

    Source a{&original, nullptr, original.width(), original.height()};
    Source b{&distorted, nullptr, distorted.width(), distorted.height()};
    LinearPlanes planesA, planesB;
    double weighted = 0.0;
    for (int scale = 0; scale < scales; ++scale) {
        if (scale > 0) {
            LinearPlanes nextA = halve(a, threads, cancel);
            LinearPlanes nextB = halve(b, threads, cancel);
            planesA = std::move(nextA);
            planesB = std::move(nextB);
            a = Source{nullptr, &planesA, planesA.width, planesA.height};
            b = Source{nullptr, &planesB, planesB.width, planesB.height};
        }
        MapTarget target;
        std::vector<float> coarse;
        if (map) {
            if (scale > 0)
                coarse.resize(std::size_t(a.width) * std::size_t(a.height));
            target.plane = scale > 0 ? coarse.data() : map->error.data();
            target.width = a.width;
            for (int c = 0; c < 3; ++c)
                for (int m = 0; m < 3; ++m)
                    target.weight[c][m] =
                        float(weightOf(c, scale, 0, m, scales) + weightOf(c, scale, 1, m, scales));
        }
        const ScaleNorms norms = measureScale(a, b, threads, cancel, target);
        if (map && scale > 0)
            addEnlarged(coarse, a.width, a.height, scale, *map, threads, cancel);
        for (int c = 0; c < 3; ++c)
            for (int m = 0; m < 3; ++m)
                weighted += weightOf(c, scale, 0, m, scales) * std::fabs(norms.mean[c][m]) +
                            weightOf(c, scale, 1, m, scales) * std::fabs(norms.norm4[c][m]);
    }
    return scoreOfWeightedError(weighted);
}

DifferenceMap makeScoreHeatMap(const Ssimulacra2Map& map, const std::atomic<bool>* cancel) {
    if (map.width <= 0 || map.height <= 0 ||
        map.error.size() != std::size_t(map.width) * std::size_t(map.height))
        throw Error("Cannot draw an empty score map");
    // A pixel's level is 2.55 x (100 - local score), rounded; the score falls as the error
    // grows, so level i + 1 starts at the error where the local score drops below
    // 100 - (i + 0.5) / 2.55, found once per level by bisection.
    std::array<float, 256> levelStart{}; // [i]: the smallest error of level i + 1
    double below = 0.0;
    for (int level = 0; level < 255; ++level) {
        const double wanted = 100.0 - (level + 0.5) / 2.55;
        double low = below, high = std::max(1.0, below * 2);
        while (scoreOfWeightedError(high) > wanted)
            high *= 2;
        for (int i = 0; i < 64; ++i) {
            const double mid = (low + high) / 2;
            (scoreOfWeightedError(mid) > wanted ? low : high) = mid;
        }
        levelStart[std::size_t(level)] = float(high);
        below = low;
    }
    levelStart[255] = std::numeric_limits<float>::infinity();
    DifferenceMap out;
    out.heat = Picture(map.width, map.height);
    std::vector<std::uint8_t> levels(map.error.size());
    std::array<std::int64_t, 256> histogram{};
    for (int y = 0; y < map.height; ++y) {
        if (y % 64 == 0)
            throwIfCancelled(cancel);
        for (int x = 0; x < map.width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(map.width) + std::size_t(x);
            const float e = map.error[i];
            const int level =
                int(std::upper_bound(levelStart.begin(), levelStart.end() - 1, e) - levelStart.begin());
            levels[i] = std::uint8_t(level);
            ++histogram[std::size_t(level)];
        }
    }
    // The full scale: the smallest level that at least 99.5 % of the pixels do not exceed.
    const std::int64_t count = std::int64_t(levels.size());
    std::int64_t within = 0;
    int percentile = -1;
    for (int level = 0; level < 256; ++level) {
        within += histogram[std::size_t(level)];
        if (histogram[std::size_t(level)])
            out.largest = level;
        if (percentile < 0 && within * 1000 >= count * 995)
            percentile = level;
    }
    out.fullScale = std::clamp(percentile, 1, 255);
    for (int y = 0; y < map.height; ++y) {
        std::uint8_t* px = out.heat.row(y);
        for (int x = 0; x < map.width; ++x, px += 3) {
            const std::array<std::uint8_t, 3> colour =
                heatColour(levels[std::size_t(y) * std::size_t(map.width) + std::size_t(x)], out.fullScale);
            px[0] = colour[0];
            px[1] = colour[1];
            px[2] = colour[2];
        }
    }
    return out;
}

} // namespace vistrel
