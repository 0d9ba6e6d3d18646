// The cases of the strategies' matrix: hostile pockets (necks and notches narrower than the
// tool, islands touching the wall, letters, stars, slots just wider than the tool, thin walls,
// tiny and large parts) crossed with tools, strategies, entry kinds, transition altitudes,
// plunge positions, the earlier cycle's plunge point and translations of the part.
#pragma once

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "PocketCases.h"

namespace matrix_cases {

using pocket_cases::PocketCase;
using pocket_cases::Shape;

// Where the part is moved in the plane.
inline const std::vector<CVector>& Translations()
{
    static const std::vector<CVector> t{CVector(0, 0, 0), CVector(10, 0, 0), CVector(-300, 250, 0),
                                        CVector(1e4, 1e4, 0)};
    return t;
}

inline const char* ShapeKindName(int kind)
{
    static const char* names[] = {"rectangle", "circle", "L", "slot", "star", "letter", "islands",
                                  "neck", "notch", "island at the wall", "thin wall", "tiny", "large"};
    return kind >= 0 && kind < 13 ? names[kind] : "?";
}
constexpr int SHAPE_KINDS = 13;

// A rectangle of two rooms joined by a neck of width w and length l (counter-clockwise).
inline Shape Neck(double a, double w, double l)
{
    const double y0 = (a - w) / 2, y1 = (a + w) / 2;
    return pocket_cases::Poly({CVector(0, 0, 0), CVector(a, 0, 0), CVector(a, y0, 0), CVector(a + l, y0, 0),
                               CVector(a + l, 0, 0), CVector(2 * a + l, 0, 0), CVector(2 * a + l, a, 0),
                               CVector(a + l, a, 0), CVector(a + l, y1, 0), CVector(a, y1, 0), CVector(a, a, 0),
                               CVector(0, a, 0)});
}

// A rectangle with a notch of width w and depth d into its top side (counter-clockwise).
inline Shape Notch(double W, double H, double w, double d)
{
    const double x0 = (W - w) / 2, x1 = (W + w) / 2;
    return pocket_cases::Poly({CVector(0, 0, 0), CVector(W, 0, 0), CVector(W, H, 0), CVector(x1, H, 0),
                               CVector(x1, H - d, 0), CVector(x0, H - d, 0), CVector(x0, H, 0), CVector(0, H, 0)});
}

// The pocket of kind for a tool of diameter D, from rng.
inline PocketCase Pocket(int kind, double D, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    PocketCase p;
    char b[160];
    const double size = D * (4.0 + 6.0 * u(rng));
    switch (kind) {
    case 0: {
        const double h = size * (0.3 + 0.7 * u(rng));
        p.outline = pocket_cases::Rect(0, 0, size, h);
        std::snprintf(b, sizeof b, "rectangle %.2f x %.2f", size, h);
        break;
    }
    case 1:
        p.outline = pocket_cases::Circle(0, 0, size / 2);
        std::snprintf(b, sizeof b, "circle r %.2f", size / 2);
        break;
    case 2: {
        const double t = D * (1.3 + 2.0 * u(rng));
        p.outline = pocket_cases::LShape(size, size * (0.5 + 0.5 * u(rng)), t);
        std::snprintf(b, sizeof b, "L %.2f leg %.2f", size, t);
        break;
    }
    case 3: {
        const double w = D * (1.01 + 0.3 * u(rng));
        p.outline = pocket_cases::Slot(size, w);
        std::snprintf(b, sizeof b, "slot %.2f x %.3f", size, w);
        break;
    }
    case 4: {
        const int n = 4 + static_cast<int>(u(rng) * 5);
        const double ro = size / 2, ri = ro * (0.4 + 0.35 * u(rng));
        p.outline = pocket_cases::Star(n, ro, ri, u(rng));
        std::snprintf(b, sizeof b, "star %d %.2f/%.2f", n, ro, ri);
        break;
    }
    case 5: {
        static const std::string codes = "gRBaeoxs8Ah";
        const int face = static_cast<int>(u(rng) * 2);
        const char code = codes[static_cast<size_t>(u(rng) * codes.size()) % codes.size()];
        if (pocket_cases::Letter(face, code, D * (10.0 + 8.0 * u(rng)), p))
            return p;
        p.outline = pocket_cases::Rect(0, 0, size, size);
        std::snprintf(b, sizeof b, "rectangle %.2f (no glyph)", size);
        break;
    }
    case 6: {
        p = pocket_cases::Generate(7u + static_cast<unsigned>(u(rng) * 1e6) * 8u, D);
        // Generate draws its kind from its own seed: only those with islands serve here.
        if (p.islands.empty()) {
            p.outline = pocket_cases::Rect(0, 0, size * 1.4, size);
            p.islands = {pocket_cases::Circle(size * 0.7, size * 0.5, D * (0.5 + u(rng)))};
            p.name = "rectangle with a round island";
        }
        return p;
    }
    case 7: {
        const double w = D * (0.3 + 0.65 * u(rng)), l = D * (1.0 + 2.0 * u(rng)), a = D * (3.0 + 3.0 * u(rng));
        p.outline = Neck(a, w, l);
        std::snprintf(b, sizeof b, "two rooms %.2f joined by a neck %.2f x %.2f", a, w, l);
        break;
    }
    case 8: {
        const double w = D * (0.2 + 0.7 * u(rng)), d = D * (1.0 + 2.0 * u(rng));
        p.outline = Notch(size, size * 0.7 + d, w, d);
        std::snprintf(b, sizeof b, "rectangle %.2f with a notch %.2f x %.2f", size, w, d);
        break;
    }
    case 9: {
        static const double gaps[] = {0.0, 0.2, 0.6, 0.99, 1.05};
        const double g = D * gaps[static_cast<size_t>(u(rng) * 5) % 5];
        const double W = size * 1.3, H = size, s = D * (1.0 + 2.0 * u(rng));
        p.outline = pocket_cases::Rect(0, 0, W, H);
        p.islands = {pocket_cases::Rect(W * 0.4, g, s, s)};
        // A second one by the top wall where it stays apart from the first.
        if (u(rng) < 0.5 && W * 0.8 - s / 2 > W * 0.4 + s + 0.3 * D)
            p.islands.push_back(pocket_cases::Circle(W * 0.8, H - g - s / 2, s / 2));
        std::snprintf(b, sizeof b, "rectangle %.2f x %.2f, islands %.2f from the wall", W, H, g);
        break;
    }
    case 10: {
        // A thin wall, 0.5 to 2 thick, standing from the bottom side most of the way up.
        const double W = size * 1.3, H = size, t = 0.5 + 1.5 * u(rng);
        p.outline = pocket_cases::Rect(0, 0, W, H);
        // Nearly on the bottom side: the tool passes round its top only.
        p.islands = {pocket_cases::Rect(W * 0.45, D * 0.02, t, H * 0.7)};
        std::snprintf(b, sizeof b, "rectangle %.2f x %.2f with a wall %.2f thick", W, H, t);
        break;
    }
    case 11: {
        const double k = 1.05 + 0.5 * u(rng);
        if (u(rng) < 0.5) {
            p.outline = pocket_cases::Circle(0, 0, D * k / 2);
            std::snprintf(b, sizeof b, "tiny circle d %.3f", D * k);
        } else {
            p.outline = pocket_cases::Rect(0, 0, D * k, D * (k + 0.4));
            std::snprintf(b, sizeof b, "tiny rectangle %.3f x %.3f", D * k, D * (k + 0.4));
        }
        break;
    }
    default: {
        // A worktop-sized pocket with a bowl standing in it.
        const double W = 600.0 + 400.0 * u(rng), H = W / 2;
        p.outline = pocket_cases::RoundedRect(0, 0, W, H, 20.0);
        p.islands = {pocket_cases::RoundedRect(W * 0.55, H * 0.25, W * 0.3, H * 0.5, 30.0)};
        std::snprintf(b, sizeof b, "large %.0f x %.0f with a bowl", W, H);
        break;
    }
    }
    p.name = b;
    return p;
}

inline PocketCase Moved(const PocketCase& p, const CVector& t)
{
    PocketCase q = p;
    q.outline = pocket_cases::Transformed(q.outline, 0.0, t.x, t.y);
    for (Shape& s : q.islands)
        s = pocket_cases::Transformed(s, 0.0, t.x, t.y);
    if (t.x != 0.0 || t.y != 0.0) {
        char b[80];
        std::snprintf(b, sizeof b, " moved %g %g", t.x, t.y);
        q.name += b;
    }
    return q;
}

// The entry of a case: the plunge type and its texts.
struct Entry {
    int type = 0;
    std::string value, ramp, length;
};

inline Entry EntryOf(int type, double D, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Entry e;
    e.type = type;
    static const char* angles[] = {"3\xB0", "5\xB0", "10\xB0", "auto"};
    e.ramp = angles[static_cast<size_t>(u(rng) * 4) % 4];
    switch (type) {
    case 1: {
        static const char* dirs[] = {"auto", "0", "90", "225"};
        e.value = dirs[static_cast<size_t>(u(rng) * 4) % 4];
        break;
    }
    case 2:
    case 3:
        e.value = u(rng) < 0.7 ? "100%" : std::to_string(static_cast<int>(D * 3));
        break;
    case 4: {
        // 4 and 20 mm helices, and shares of the tool.
        static const char* dias[] = {"4", "20", "80%", "150%"};
        e.value = dias[static_cast<size_t>(u(rng) * 4) % 4];
        break;
    }
    case 5: {
        static const char* dirs[] = {"0", "45", "90", "-90"};
        e.value = dirs[static_cast<size_t>(u(rng) * 4) % 4];
        e.length = u(rng) < 0.5 ? "200%" : std::to_string(static_cast<int>(D * 4));
        break;
    }
    default:
        e.ramp = "auto";
        break;
    }
    return e;
}

// A transition altitude of both kinds: type, the fixed altitude or the lift.
struct Altitude {
    int type = 0;
    double value = 0.0;
};

inline Altitude AltitudeOf(int type, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    Altitude a;
    a.type = type;
    if (type == 2)
        a.value = u(rng) < 0.5 ? 5.0 : -1.0;  // above the stock, or below its top
    else if (type == 3)
        a.value = u(rng) < 0.5 ? 1.0 : 3.0;
    return a;
}

}  // namespace matrix_cases
