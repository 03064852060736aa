// The estimate model, the keys and the exact admissibility check of a selection table.
#include "srt_table.h"

#include "model_fields.h"

#include <string>

// The check works in the integer coordinates u = d * 2^(dbits+1) and
// v = y * 2^fbits, where a key's region is the box [ulo, uhi) x [vlo, vhi)
// with integer corners. rho = a/r1 with r1 = radix - 1, and the reach
// |y| <= radix*rho*d reads |v| * sd <= sn * u with
struct scale {
    long long du, p, r1;  // 2^(dbits+1), 2^fbits, radix - 1
    long long sn, sd;     // radix*a*2^fbits, (radix-1)*2^(dbits+1)
};

// Every ratio the check returns comes out of reduced() with parts below
// 2^63: Z <= sn < 2^26, p <= 2^20 and sd < 2^16.
static scale scale_of(const srt_model &m)
{
    scale s;
    s.du = 1LL << (m.dbits + 1);
    s.p = 1LL << m.fbits;
    s.r1 = m.radix - 1;
    s.sn = (long long)m.radix * m.a * s.p;
    s.sd = s.r1 * s.du;
    return s;
}

// The height of a key's region in units of 2^-fbits.
static int span(const srt_model &m)
{
    return m.carry_save ? 2 : 1;
}

struct box {
    long long ulo, uhi, vlo, vhi;
};

static box key_box(const srt_model &m, int key)
{
    long long u = (1LL << m.dbits) + key_row(m, key);
    long long v = key_estimate(m, key);
    return { u, u + 1, v, v + span(m) };
}

// The half-open box meets the closed wedge |v| sd <= sn u exactly when
// vlo < s uhi and vhi > -s uhi for the slope s = sn/sd: the wedge widens
// with u, so the points near the open edge u = uhi decide, and both
// inequalities are strict because that edge is not in the box.
static bool box_reachable(const scale &s, const box &b)
{
    s128 edge = (s128)s.sn * b.uhi;
    return (s128)b.vlo * s.sd < edge && (s128)b.vhi * s.sd > -edge;
}

// "a" or "an" before the number n as it is read: an 8, an 11, an 18.
const char *article(int n)
{
    std::string s = std::to_string(n);
    bool eleven_or_eighteen = s.size() % 3 == 2 && (s.rfind("11", 0) == 0 || s.rfind("18", 0) == 0);
    return s[0] == '8' || eleven_or_eighteen ? "an" : "a";
}

std::string range_error(const srt_model &m)
{
    if (m.radix != 2 && m.radix != 4 && m.radix != 8)
        return "radix " + std::to_string(m.radix) + ": must be 2, 4 or 8";
    // rho = a/(radix-1) in (1/2, 1]
    if (m.a < 1 || 2 * m.a <= m.radix - 1 || m.a > m.radix - 1)
        return "largest digit " + std::to_string(m.a) + ": rho = " + std::to_string(m.a) + "/" +
               std::to_string(m.radix - 1) + " is not in (1/2, 1]";
    // The widths' ranges; the radix and the digit set passed the rules above.
    for (const model_field &f : model_fields) {
        if (f.form != field_form::number || (m.*f.number >= f.lo && m.*f.number <= f.hi))
            continue;
        return std::string(f.noun) + " " + std::to_string(m.*f.number) + ": must be " + std::to_string(f.lo) +
               " to " + std::to_string(f.hi);
    }
    if (m.dbits + m.wbits > MAX_KEY_BITS)
        return std::to_string(m.dbits) + " divisor bits and " + article(m.wbits) + " " + std::to_string(m.wbits) +
               "-bit estimate make more than 2^" + std::to_string(MAX_KEY_BITS) + " keys";
    return "";
}

std::string model_error(const srt_model &m)
{
    if (std::string range = range_error(m); !range.empty())
        return range;
    // The extreme estimates of the last row, whose u reaches 2^(dbits+1):
    // the largest e with e sd < sn du and the smallest with (e + span) sd > -sn du.
    scale s = scale_of(m);
    s128 edge = (s128)s.sn * s.du;
    long long top = (long long)((edge - 1) / s.sd);
    long long bottom = -(long long)((edge + s.sd - 1) / s.sd) - span(m) + 1;
    long long half = 1LL << (m.wbits - 1);
    long long wraps = top >= half ? top : bottom < -half ? bottom : 0;
    if (wraps != 0)
        return "the reachable estimate " + std::to_string(wraps) + " (y = " + std::to_string(wraps) +
               (s.p > 1 ? "/" + std::to_string(s.p) : "") + ") does not fit in " + std::to_string(m.wbits) +
               (m.wbits == 1 ? " bit" : " bits") + ": it would wrap around";
    return "";
}

int key_count(const srt_model &m)
{
    return 1 << (m.dbits + m.wbits);
}

int key_row(const srt_model &m, int key)
{
    return key >> m.wbits;
}

int key_estimate(const srt_model &m, int key)
{
    int mask = (1 << m.wbits) - 1;
    int e = key & mask;
    return e >= 1 << (m.wbits - 1) ? e - (1 << m.wbits) : e;
}

int make_key(const srt_model &m, int row, int estimate)
{
    return row << m.wbits | (estimate & ((1 << m.wbits) - 1));
}

std::string key_name(const srt_model &m, int key)
{
    std::string s;
    for (int i = m.dbits + m.wbits - 1; i >= 0; i--) {
        s += (key >> i & 1) ? '1' : '0';
        if (i == m.wbits)
            s += '_';
    }
    return s;
}

std::string signed_digit(int k)
{
    return (k > 0 ? "+" : "") + std::to_string(k);
}

bool key_reachable(const srt_model &m, int key)
{
    return box_reachable(scale_of(m), key_box(m, key));
}

// A point (U/Z, V/Z) in the u, v coordinates, Z > 0.
struct vertex {
    s128 u, v, z;
};

// The vertices of the closed box cut by the closed wedge: every corner and
// every crossing of v = +-(sn/sd) u with an edge that lies in both. Only
// called on a reachable box, whose reachable part then has an interior,
// so this polygon is the closure of that part. At most 4 + 2*4 points.
enum { MAX_VERTICES = 12 };

static int vertices(const scale &s, const box &b, vertex out[MAX_VERTICES])
{
    vertex cand[MAX_VERTICES];
    int n = 0;
    cand[n++] = { b.ulo, b.vlo, 1 };
    cand[n++] = { b.ulo, b.vhi, 1 };
    cand[n++] = { b.uhi, b.vlo, 1 };
    cand[n++] = { b.uhi, b.vhi, 1 };
    for (int sign = -1; sign <= 1; sign += 2) {
        // v sd = sign sn u
        cand[n++] = { (s128)b.ulo * s.sd, (s128)sign * s.sn * b.ulo, s.sd };
        cand[n++] = { (s128)b.uhi * s.sd, (s128)sign * s.sn * b.uhi, s.sd };
        cand[n++] = { (s128)sign * b.vlo * s.sd, (s128)b.vlo * s.sn, s.sn };
        cand[n++] = { (s128)sign * b.vhi * s.sd, (s128)b.vhi * s.sn, s.sn };
    }
    static_assert(4 + 2 * 4 == MAX_VERTICES, "corners and crossings");
    int k = 0;
    for (int i = 0; i < n; i++) {
        const vertex &c = cand[i];
        s128 av = c.v < 0 ? -c.v : c.v;
        if (c.u >= b.ulo * c.z && c.u <= b.uhi * c.z && c.v >= b.vlo * c.z && c.v <= b.vhi * c.z &&
            av * s.sd <= (s128)s.sn * c.u)
            out[k++] = c;
    }
    return k;
}

// At a vertex, (k + rho) d - y and y - (k - rho) d, both times Z * p * sd.
static s128 room_above(const scale &s, int a, int k, const vertex &x)
{
    return ((s128)k * s.r1 + a) * s.p * x.u - x.v * s.sd;
}

static s128 room_below(const scale &s, int a, int k, const vertex &x)
{
    return x.v * s.sd - ((s128)k * s.r1 - a) * s.p * x.u;
}

// x/zx < y/zy for zx, zy > 0
static bool less(s128 x, s128 zx, s128 y, s128 zy)
{
    return x * zy < y * zx;
}

// The vertex with the least room on each side.
struct tightest {
    vertex above, below;
    s128 room_above, room_below;  // times the vertex's Z * p * sd
};

static bool tightest_of(const srt_model &m, int key, int k, tightest *t)
{
    scale s = scale_of(m);
    box b = key_box(m, key);
    if (!box_reachable(s, b))
        return false;
    vertex v[MAX_VERTICES];
    int n = vertices(s, b, v);
    for (int i = 0; i < n; i++) {
        s128 ra = room_above(s, m.a, k, v[i]), rb = room_below(s, m.a, k, v[i]);
        if (i == 0 || less(ra, v[i].z, t->room_above, t->above.z)) {
            t->above = v[i];
            t->room_above = ra;
        }
        if (i == 0 || less(rb, v[i].z, t->room_below, t->below.z)) {
            t->below = v[i];
            t->room_below = rb;
        }
    }
    return n > 0;
}

bool digit_slack(const srt_model &m, int key, int k, ratio *slack)
{
    tightest t;
    if (!tightest_of(m, key, k, &t))
        return false;
    scale s = scale_of(m);
    s128 unit = (s128)s.p * s.sd;
    // (a + rho)d and (-a - rho)d are the reach itself: no room to measure there
    bool use_above = k != m.a && (k == -m.a || less(t.room_above, t.above.z, t.room_below, t.below.z));
    if (use_above)
        *slack = reduced(t.room_above, t.above.z * unit);
    else
        *slack = reduced(t.room_below, t.below.z * unit);
    return true;
}

// How far a point lies beyond the bound on the given side, times its Z * p * sd.
static s128 beyond(const scale &s, int a, int k, bool above, const vertex &x)
{
    return -(above ? room_above(s, a, k, x) : room_below(s, a, k, x));
}

// x/zx > y/zy for zx, zy > 0, through less().
static bool more(s128 x, s128 zx, s128 y, s128 zy)
{
    return less(y, zy, x, zx);
}

// x in lowest terms.
static vertex lowest(vertex x)
{
    s128 g = gcd_of(gcd_of(x.u, x.v), x.z);
    return { x.u / g, x.v / g, x.z / g };
}

// The point (1 - 2^-n) x + 2^-n c.
static vertex toward(const vertex &x, const vertex &c, int n)
{
    s128 z = x.z * c.z << n;
    return lowest({ x.u * c.z * ((s128)1 << n) + (c.u * x.z - x.u * c.z), x.v * c.z * ((s128)1 << n) + (c.v * x.z - x.v * c.z), z });
}

// Where the digit fails, as a point of the region itself: the vertex that
// fails most among those in the half-open box (the lower and left edges and
// the reach's own edges are in it), or else a point on the way from the
// worst vertex to the vertices' mean, which is inside the polygon; the bound
// is linear, so some such point fails as the vertex does.
static void failure_point(const srt_model &m, int key, int k, failure *f)
{
    scale s = scale_of(m);
    box b = key_box(m, key);
    vertex v[MAX_VERTICES];
    int n = vertices(s, b, v);
    bool found = false, above = false;
    vertex worst{}, best{};
    s128 worst_by = 0, best_by = 0;
    for (int side = 0; side < 2; side++) {
        for (int i = 0; i < n; i++) {
            s128 by = beyond(s, m.a, k, side == 0, v[i]);
            if (by <= 0)
                continue;
            if (worst_by == 0 || more(by, v[i].z, worst_by, worst.z)) {
                worst = v[i];
                worst_by = by;
                above = side == 0;
            }
            bool inside = v[i].u < b.uhi * v[i].z && v[i].v < b.vhi * v[i].z;
            if (inside && (!found || more(by, v[i].z, best_by, best.z))) {
                best = v[i];
                best_by = by;
                found = true;
                f->above = side == 0;
            }
        }
    }
    if (!found) {
        vertex c{ 0, 0, 1 };
        for (int i = 0; i < n; i++)
            c = lowest({ c.u * v[i].z + v[i].u * c.z, c.v * v[i].z + v[i].v * c.z, c.z * v[i].z });
        c.z *= n;
        // the point's bound shrinks by half each time, so a few steps do
        best = worst;
        for (int t = 1; t < 64; t++) {
            vertex p = toward(worst, c, t);
            if (beyond(s, m.a, k, above, p) > 0) {
                best = p;
                break;
            }
        }
        f->above = above;
    }
    best_by = beyond(s, m.a, k, f->above, best);
    f->d = reduced(best.u, best.z * s.du);
    f->y = reduced(best.v, best.z * s.p);
    f->excess = reduced(best_by, best.z * s.p * s.sd);
}

bool digit_worst(const srt_model &m, int key, int k, failure *f)
{
    tightest t;
    if (!tightest_of(m, key, k, &t) || (t.room_above >= 0 && t.room_below >= 0))
        return false;
    scale s = scale_of(m);
    // the larger excess; above on a tie
    bool above = !less(t.room_below, t.below.z, t.room_above, t.above.z);
    const vertex &x = above ? t.above : t.below;
    f->above = above;
    f->d = reduced(x.u, x.z * s.du);
    f->y = reduced(x.v, x.z * s.p);
    f->excess = reduced(-(above ? t.room_above : t.room_below), x.z * s.p * s.sd);
    return true;
}

bool digit_admissible(const srt_model &m, int key, int k, failure *f)
{
    tightest t;
    if (!tightest_of(m, key, k, &t) || (t.room_above >= 0 && t.room_below >= 0))
        return true;
    if (f)
        failure_point(m, key, k, f);
    return false;
}

srt_table table_from_thresholds(const srt_model &m, const std::vector<int> &th)
{
    srt_table t;
    t.m = m;
    t.digit.resize(key_count(m));
    int per_row = 2 * m.a;
    for (int key = 0; key < key_count(m); key++) {
        const int *row = &th[(size_t)key_row(m, key) * per_row];
        int e = key_estimate(m, key);
        int k = m.a;
        while (k > -m.a && e < row[m.a - k])
            k--;
        t.digit[key] = k;
    }
    return t;
}
