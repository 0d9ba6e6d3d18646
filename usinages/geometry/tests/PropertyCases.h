// Seeded property cases: MIVO_GEOM_CASES sets the cases per property (default 10000),
// MIVO_GEOM_SEED the first seed; Where(seed) names the command that replays one case alone.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

namespace property_cases {

inline long EnvLong(const char* name, long fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

inline long Cases() { return EnvLong("MIVO_GEOM_CASES", 10000); }

inline uint64_t FirstSeed() { return static_cast<uint64_t>(EnvLong("MIVO_GEOM_SEED", 20261217)); }

struct Rng {
    explicit Rng(uint64_t seed) : g(seed) {}
    double U(double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); }
    double LogU(double a, double b) { return std::exp(U(std::log(a), std::log(b))); }
    int I(int n) { return static_cast<int>(g() % static_cast<uint64_t>(n)); }
    double Sign() { return I(2) ? 1.0 : -1.0; }
    std::mt19937_64 g;
};

inline std::string Where(uint64_t seed)
{
    std::ostringstream s;
    s << "replay: MIVO_GEOM_SEED=" << seed << " MIVO_GEOM_CASES=1";
    return s.str();
}

} // namespace property_cases
