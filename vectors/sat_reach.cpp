// Single keys decided by CaDiCaL: see sat_reach.h. The CNF follows the
// model's iterate() bit for bit, from the normalised operands A and B and
// the dividend's alignment t.
#include "sat_reach.h"
#include "process.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Literals: +v / -v for variable v; variable 1 is true, so 1 and -1 are
// the constants, which the gates fold away.
const int TRUE = 1, FALSE = -1;

struct cnf {
    int vars = 1;
    std::vector<int> flat = { 1, 0 };  // clauses, each closed by 0
    int clauses = 1;

    int fresh() { return ++vars; }
    void add(std::initializer_list<int> c)
    {
        std::vector<int> keep;
        for (int l : c) {
            if (l == TRUE)
                return;
            if (l != FALSE)
                keep.push_back(l);
        }
        flat.insert(flat.end(), keep.begin(), keep.end());
        flat.push_back(0);
        clauses++;
    }
    int AND(int a, int b)
    {
        if (a == FALSE || b == FALSE || a == -b)
            return FALSE;
        if (a == TRUE || a == b)
            return b;
        if (b == TRUE)
            return a;
        int z = fresh();
        add({ -z, a });
        add({ -z, b });
        add({ z, -a, -b });
        return z;
    }
    int OR(int a, int b) { return -AND(-a, -b); }
    int XOR(int a, int b)
    {
        if (a == TRUE || a == FALSE)
            return a == TRUE ? -b : b;
        if (b == TRUE || b == FALSE)
            return b == TRUE ? -a : a;
        if (a == b)
            return FALSE;
        if (a == -b)
            return TRUE;
        int z = fresh();
        add({ -z, a, b });
        add({ -z, -a, -b });
        add({ z, -a, b });
        add({ z, a, -b });
        return z;
    }
    int MAJ(int a, int b, int c) { return OR(AND(a, b), AND(c, OR(a, b))); }
    int MUX(int s, int x, int y) { return OR(AND(s, x), AND(-s, y)); }  // s ? x : y
    int ALL(const std::vector<int> &v)
    {
        int r = TRUE;
        for (int l : v)
            r = AND(r, l);
        return r;
    }
    int ANY(const std::vector<int> &v)
    {
        int r = FALSE;
        for (int l : v)
            r = OR(r, l);
        return r;
    }
    std::string dimacs() const
    {
        std::string s = "p cnf " + std::to_string(vars) + " " + std::to_string(clauses) + "\n";
        for (int l : flat) {
            s += std::to_string(l);
            s += l ? ' ' : '\n';
        }
        return s;
    }
};

typedef std::vector<int> bits;  // least significant first

bits constant(uint64_t v, int n)
{
    bits b((size_t)n);
    for (int i = 0; i < n; i++)
        b[(size_t)i] = i < 64 && (v >> i & 1) ? TRUE : FALSE;
    return b;
}

bits add(cnf &f, const bits &x, const bits &y, int carry)
{
    bits s(x.size());
    for (size_t i = 0; i < x.size(); i++) {
        s[i] = f.XOR(f.XOR(x[i], y[i]), carry);
        carry = f.MAJ(x[i], y[i], carry);
    }
    return s;
}

bits shl(const bits &x, int k)
{
    bits r(x.size(), FALSE);
    for (size_t i = (size_t)k; i < x.size(); i++)
        r[i] = x[i - (size_t)k];
    return r;
}

bits inverted(const bits &x)
{
    bits r(x.size());
    for (size_t i = 0; i < x.size(); i++)
        r[i] = -x[i];
    return r;
}

// c x mod 2^n for a whole number c >= 0.
bits times(cnf &f, const bits &x, int c)
{
    bits r(x.size(), FALSE);
    for (int k = 0; c >> k; k++)
        if (c >> k & 1)
            r = add(f, r, shl(x, k), FALSE);
    return r;
}

bits negated(cnf &f, const bits &x)
{
    return add(f, inverted(x), bits(x.size(), FALSE), TRUE);
}

// x > 0 read as a signed number.
int positive(cnf &f, const bits &x)
{
    return f.AND(-x.back(), f.ANY(x));
}

// Whether est's bits select digit q in the row: a decision tree on the
// bits from the top, each subtable that is all q or none of it a constant.
struct selector {
    cnf &f;
    const std::vector<int> &row_digits;  // by estimate bits
    const bits &est;
    std::map<std::pair<int, int>, int> memo;

    int is(int q, int lo, int level)
    {
        const int len = 1 << level;
        bool all = true, none = true;
        for (int i = lo; i < lo + len; i++) {
            all = all && row_digits[(size_t)i] == q;
            none = none && row_digits[(size_t)i] != q;
        }
        if (all || none)
            return all ? TRUE : FALSE;
        auto at = memo.find({ q * 65536 + lo, level });
        if (at != memo.end())
            return at->second;
        int r = f.MUX(est[(size_t)level - 1], is(q, lo + len / 2, level - 1), is(q, lo, level - 1));
        memo[{ q * 65536 + lo, level }] = r;
        return r;
    }
};

// The bits of B below its leading one and row: the row fixed.
struct query_frame {
    int xlen, b, W, G, I, T, wbits, dbits, a, r;
    bool cs;
};

query_frame frame(const divider &d)
{
    query_frame q;
    q.xlen = d.xlen;
    q.b = d.log_radix;
    q.W = d.width;
    q.G = d.align;
    q.I = d.int_bits;
    q.T = d.int_bits + d.t.m.fbits;
    q.wbits = d.t.m.wbits;
    q.dbits = d.t.m.dbits;
    q.a = d.t.m.a;
    q.r = d.t.m.radix;
    q.cs = d.t.m.carry_save;
    return q;
}

// The iterations from A and B (xlen-bit vectors) at alignment t, each step's
// estimate bits and, when wanted, whether digit k there would take the
// residual out of its bound.
struct unrolled {
    std::vector<bits> est;
    std::vector<int> fails;    // out of |w| <= rho d
    std::vector<int> breaks;   // w >= d or w < -d: past what the last correction mends
    std::vector<int> leaves;   // with leaving: step j's result w >= d or w < -d
};

// With bound, every step's residual is held to |w| <= rho d: what an
// admissible table keeps true of every division from its first residual
// on, so that it only tells the solver a fact (it proves the queries of
// 64 bits several times faster); never for a table that is not.
unrolled unroll(cnf &f, const divider &d, const bits &A, const bits &B, int row, int t, int steps, int k, bool bound,
                bool leaving = false)
{
    const query_frame q = frame(d);
    bits S((size_t)q.W, FALSE), C((size_t)q.W, FALSE);
    for (int i = 0; i < q.xlen; i++)
        S[(size_t)(i + q.G - t)] = A[(size_t)i];
    bits dv((size_t)q.W, FALSE);
    for (int i = 0; i < q.xlen; i++)
        dv[(size_t)(i + q.G)] = B[(size_t)i];
    // The multiple for each digit (index q + a): ~(q d) (carry-save) or
    // ~(q d) with the carry in of 1 (non-redundant) for q > 0, |q| d below.
    std::vector<bits> multiple((size_t)(2 * q.a + 1));
    for (int k2 = 0; k2 <= q.a; k2++) {
        bits kd = times(f, dv, k2);
        multiple[(size_t)(q.a - k2)] = kd;
        multiple[(size_t)(q.a + k2)] = k2 ? inverted(kd) : kd;
    }
    std::vector<int> row_digits((size_t)1 << q.wbits);
    for (size_t e = 0; e < row_digits.size(); e++)
        row_digits[e] = d.digit[(size_t)row << q.wbits | e];
    const int ext = q.W + 6;
    auto widened = [&](const bits &x) {
        bits w = x;
        w.resize((size_t)ext, x.back());
        return w;
    };
    unrolled u;
    for (int j = 1; j <= steps; j++) {
        bits Sr = shl(S, q.b), Cr = shl(C, q.b);
        bits hs(Sr.begin() + (q.W - q.T), Sr.begin() + (q.W - q.T + q.wbits));
        bits hc(Cr.begin() + (q.W - q.T), Cr.begin() + (q.W - q.T + q.wbits));
        bits est = q.cs ? add(f, hs, hc, FALSE) : hs;
        u.est.push_back(est);
        if (bound) {
            // (r - 1) |w| <= a d, w = S + C before the shift, in ext bits.
            bits w = widened(q.cs ? add(f, S, C, FALSE) : S), dw = dv;
            dw.resize((size_t)ext, FALSE);
            bits ad = negated(f, times(f, dw, q.a));
            f.add({ -positive(f, add(f, times(f, w, q.r - 1), ad, FALSE)) });
            f.add({ -positive(f, add(f, times(f, negated(f, w), q.r - 1), ad, FALSE)) });
        }
        if (k != NO_DIGIT) {
            // (r - 1) |y - k d| > a d, in ext bits: y = Sr + Cr, signed.
            bits y = q.cs ? add(f, Sr, Cr, FALSE) : Sr;
            bits yw = widened(y), dw = dv;
            dw.resize((size_t)ext, FALSE);
            bits kd = times(f, dw, k < 0 ? -k : k);
            bits v = k < 0 ? add(f, yw, kd, FALSE) : add(f, yw, negated(f, kd), FALSE);
            bits ad = negated(f, times(f, dw, q.a));
            bits p = add(f, times(f, v, q.r - 1), ad, FALSE);
            bits n = add(f, times(f, negated(f, v), q.r - 1), ad, FALSE);
            u.fails.push_back(f.OR(positive(f, p), positive(f, n)));
            bits over = add(f, v, negated(f, dw), FALSE), under = add(f, negated(f, v), negated(f, dw), FALSE);
            u.breaks.push_back(f.OR(-over.back(), positive(f, under)));
        }
        if (j == steps && !leaving)
            break;
        selector sel{ f, row_digits, est, {} };
        std::vector<int> z((size_t)(2 * q.a + 1));
        for (int dq = -q.a; dq <= q.a; dq++)
            z[(size_t)(dq + q.a)] = sel.is(dq, 0, q.wbits);
        bits M((size_t)q.W);
        for (size_t i = 0; i < M.size(); i++) {
            int m = FALSE;
            for (int dq = -q.a; dq <= q.a; dq++)
                m = f.OR(m, f.AND(z[(size_t)(dq + q.a)], multiple[(size_t)(dq + q.a)][i]));
            M[i] = m;
        }
        int cin = FALSE;
        for (int dq = 1; dq <= q.a; dq++)
            cin = f.OR(cin, z[(size_t)(dq + q.a)]);
        if (q.cs) {
            bits S1(M.size()), C1(M.size());
            for (size_t i = 0; i < M.size(); i++)
                S1[i] = f.XOR(f.XOR(Sr[i], Cr[i]), M[i]);
            C1[0] = cin;
            for (size_t i = 1; i < M.size(); i++)
                C1[i] = f.MAJ(Sr[i - 1], Cr[i - 1], M[i - 1]);
            S = S1;
            C = C1;
        } else {
            S = add(f, Sr, M, cin);
        }
        if (leaving) {
            // w - d >= 0 or -w - d > 0, w = S + C after the step.
            bits w = widened(q.cs ? add(f, S, C, FALSE) : S), dw = dv;
            dw.resize((size_t)ext, FALSE);
            u.leaves.push_back(f.OR(-add(f, w, negated(f, dw), FALSE).back(),
                                    positive(f, add(f, negated(f, w), negated(f, dw), FALSE))));
        }
    }
    return u;
}

// B's low e bits zero, e <= xlen - 1; false past that.
int low_zero(cnf &f, const bits &B, int e, int xlen)
{
    if (e > xlen - 1 || e < 0)
        return FALSE;
    int r = TRUE;
    for (int i = 0; i < e; i++)
        r = f.AND(r, -B[(size_t)i]);
    return r;
}

// The least iterations n >= j of a division at alignment t: b n - t >= 0.
int least_n(int j, int b, int t)
{
    int n = j;
    while (b * n - t < 0)
        n++;
    return n;
}

// Whether every digit of the table keeps the residual bounded over its key's
// whole region: the exact check's verdict, which makes |w| <= rho d true of
// every step of every division.
bool admissible(const divider &d)
{
    for (int key = 0; key < key_count(d.t.m); key++)
        if (key_reachable(d.t.m, key) && !digit_admissible(d.t.m, key, d.digit[(size_t)key], nullptr))
            return false;
    return true;
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

key_query_cnf key_query(const divider &d, int key, const op_info *op, int digit, int t, bool harm, int at_step)
{
    const query_frame q = frame(d);
    key_query_cnf out;
    cnf f;
    bits A((size_t)q.xlen), B((size_t)q.xlen);
    for (int i = 0; i < q.xlen; i++) {
        A[(size_t)i] = f.fresh();
        B[(size_t)i] = f.fresh();
        out.a_vars.push_back(A[(size_t)i]);
        out.b_vars.push_back(B[(size_t)i]);
    }
    const int row = key_row(d.t.m, key), e_bits = key & ((1 << q.wbits) - 1);
    // B: its leading one, then the row; bits of the row past B's last must be 0.
    f.add({ B[(size_t)q.xlen - 1] });
    f.add({ A[(size_t)q.xlen - 1] });
    for (int i = 0; i < q.dbits; i++) {
        int bit = row >> (q.dbits - 1 - i) & 1, at = q.xlen - 2 - i;
        if (at < 0) {
            if (bit)
                out.trivially_false = true;
            continue;
        }
        f.add({ bit ? B[(size_t)at] : -B[(size_t)at] });
    }
    const bool is_signed = op && op->is_signed;
    int z = FALSE;
    if (is_signed) {
        // The dividend's shift is 0 only for MIN itself; else at least 1.
        z = f.fresh();
        out.zero_shift_var = z;
        for (int i = 0; i < q.xlen - 1; i++)
            f.add({ -z, -A[(size_t)i] });
        f.add({ z, -A[0] });
    }
    const int steps = harm && at_step ? at_step : most_iterations(d);
    divider changed = d;
    if (harm)
        changed.digit[(size_t)key] = (signed char)digit;
    unrolled u = harm ? unroll(f, changed, A, B, row, t, steps, NO_DIGIT, false, true)
                      : unroll(f, d, A, B, row, t, steps, digit, admissible(d));
    // Whether some division of these operands runs step j.
    auto runs = [&](int j) {
        const int e = q.b * least_n(j, q.b, t) - t;
        if (!is_signed)
            return low_zero(f, B, e, q.xlen);
        // Shift 0: the divisor's shift e, and a divisor of shift 0 is MIN itself.
        int zero = f.AND(z, e == 0 ? low_zero(f, B, q.xlen - 1, q.xlen) : low_zero(f, B, e, q.xlen));
        return f.OR(zero, f.AND(-z, low_zero(f, B, e + 1, q.xlen)));
    };
    std::vector<int> goal;
    for (int j = 1; j <= steps; j++) {
        int hit = f.ALL([&] {
            bits eq;
            for (int i = 0; i < q.wbits; i++)
                eq.push_back(e_bits >> i & 1 ? u.est[(size_t)j - 1][(size_t)i] : -u.est[(size_t)j - 1][(size_t)i]);
            return eq;
        }());
        const int ok = runs(j);
        int g = f.AND(hit, ok);
        if (harm && at_step && j < at_step) {
            // The first step to leave is at_step: each before it stays in -d <= w < d.
            f.add({ -u.leaves[(size_t)j - 1] });
            continue;
        }
        // A division whose every step keeps -d <= w < d ends right: the
        // words hold the exact residual (it is below (r + a + 1) d < 2^W
        // from the one before, so no wrap can land it there) and the last
        // correction mends -d <= w < 0. So a changed table that no division
        // takes out of it changes no result.
        if (harm)
            g = f.AND(ok, u.leaves[(size_t)j - 1]);
        else if (digit != NO_DIGIT) {
            // A residual past d is wrong at the end; one only past rho d
            // grows by r a step, so one, two or four steps more for it.
            int later = FALSE;
            for (int extra : { 1, 2, 4 }) {
                if (j + extra > steps)
                    break;
                later = f.OR(later, runs(j + extra));
            }
            g = f.AND(hit, f.OR(f.AND(ok, u.breaks[(size_t)j - 1]), f.AND(later, u.fails[(size_t)j - 1])));
        }
        goal.push_back(g);
    }
    int any = f.ANY(goal);
    if (any == FALSE)
        out.trivially_false = true;
    f.add({ any });
    out.dimacs = f.dimacs();
    return out;
}

steps_cnf steps_query(const divider &d, uint64_t A, uint64_t B, int t, int steps)
{
    const query_frame q = frame(d);
    cnf f;
    bits a = constant(A, q.xlen), b((size_t)q.xlen);
    // B through variables, so that the gates are those of a query.
    for (int i = 0; i < q.xlen; i++) {
        b[(size_t)i] = f.fresh();
        f.add({ B >> i & 1 ? b[(size_t)i] : -b[(size_t)i] });
    }
    int row = (int)(((u128)B << q.dbits) >> (q.xlen - 1) & (((u128)1 << q.dbits) - 1));
    unrolled u = unroll(f, d, a, b, row, t, steps, NO_DIGIT, admissible(d));
    steps_cnf out;
    for (const bits &e : u.est) {
        std::vector<int> v;
        for (int l : e) {
            // Each output a variable of its own, so that a model names it.
            int x = f.fresh();
            f.add({ -x, l });
            f.add({ x, -l });
            v.push_back(x);
        }
        out.est_vars.push_back(v);
    }
    out.dimacs = f.dimacs();
    return out;
}

// The folder of the queries that run, for remove_solver_files: noted as it
// is made, with the signals that end a run blocked, and how many numbered
// files it may hold.
static char solver_dir[PATH_MAX];
static volatile sig_atomic_t solver_dir_made = 0, solver_files = 0;

// dir/q<i><ext> into out (a buffer of PATH_MAX + 32), with calls that a
// signal handler may make.
static void solver_file(const char *dir, int i, const char *ext, char *out)
{
    size_t n = 0;
    while (dir[n] && n < PATH_MAX)
        out[n] = dir[n], n++;
    out[n++] = '/';
    out[n++] = 'q';
    char digits[12];
    int k = 0;
    do
        digits[k++] = (char)('0' + i % 10);
    while ((i /= 10) && k < 11);
    while (k)
        out[n++] = digits[--k];
    for (size_t j = 0; ext[j]; j++)
        out[n++] = ext[j];
    out[n] = '\0';
}

void remove_solver_files()
{
    if (!solver_dir_made)
        return;
    char path[PATH_MAX + 32];
    for (int i = 0; i < solver_files; i++)
        for (const char *ext : { ".cnf", ".sol" }) {
            solver_file(solver_dir, i, ext, path);
            unlink(path);
        }
    rmdir(solver_dir);
    solver_dir_made = 0;
}

namespace {

// The folder for a batch of queries, noted for remove_solver_files: "" with
// *why when it cannot be made.
std::string make_solver_dir(std::string *why)
{
    const char *tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/divvec-sat-XXXXXX";
    if (dir.size() >= sizeof solver_dir) {
        *why = "TMPDIR: too long a name for cadical's folder";
        return "";
    }
    std::vector<char> buf(dir.begin(), dir.end());
    buf.push_back(0);
    sigset_t ends, old;
    sigemptyset(&ends);
    for (int sig : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&ends, sig);
    sigprocmask(SIG_BLOCK, &ends, &old);
    const bool made = mkdtemp(buf.data()) != nullptr;
    const int err = errno;
    if (made) {
        memcpy(solver_dir, buf.data(), buf.size());
        solver_files = 0;
        solver_dir_made = 1;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (!made) {
        *why = std::string("cannot make a folder for cadical: ") + strerror(err);
        return "";
    }
    return buf.data();
}

// One CaDiCaL run's answer from its end and its solution file: 10 with the
// model's true variables in *model, 20, or -1 with *why.
int solver_answer(const program_run &r, const std::string &sol, const std::string &conflicts,
                  std::vector<bool> *model, std::string *why)
{
    if (r.end == run_end::exited && r.code == 0) {
        *why = "cadical stopped at " + conflicts + " conflicts";
        return -1;
    }
    if (r.end != run_end::exited || (r.code != 10 && r.code != 20)) {
        *why = run_failure("cadical", r.end, r.code);
        if (why->empty())
            *why = "no answer from cadical (exit " + std::to_string(r.code) + ")";
        return -1;
    }
    if (r.code == 20)
        return 20;
    std::istringstream in(sol);
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 2, "v ") != 0)
            continue;
        std::istringstream vs(line.substr(2));
        for (long v; vs >> v;)
            if (v > 0) {
                if ((size_t)v >= model->size())
                    model->resize((size_t)v + 1, false);
                (*model)[(size_t)v] = true;
            }
    }
    return 10;
}

uint64_t value_of(const std::vector<bool> &model, const std::vector<int> &vars)
{
    uint64_t v = 0;
    for (size_t i = 0; i < vars.size(); i++)
        if ((size_t)vars[i] < model.size() && model[(size_t)vars[i]])
            v |= (uint64_t)1 << i;
    return v;
}

bool looks_up(const op_info &op, const divider &d, operands p, int key)
{
    division_keys k(d);
    keys_of(op, d, p, &k);
    for (int x : k.keys)
        if (x == key)
            return true;
    return false;
}

} // namespace

namespace {

// What one alignment's CNF tells of its question (of one first step to
// leave -d <= w < d, for a changed table's).
struct alignment_run {
    size_t question;
    int t, step;
    std::vector<int> a_vars, b_vars;
    int zero_shift_var;
};

// The answer of question q from its alignments' runs, in t's order, as
// each came back (got: 10, 20 or -1 with why; model for 10).
struct alignment_answer {
    int got;
    std::vector<bool> model;
    std::string why;
};

sat_answer_for_key answer_of(const divider &d, const key_question &q, const std::vector<const alignment_run *> &runs,
                             const std::vector<const alignment_answer *> &answers)
{
    sat_answer_for_key ans;
    const op_info &divu = *op_at_xlen(*find_op("divu"), d.xlen);
    const op_info &run_op = q.op ? *q.op : divu;
    bool all_none = true;
    for (size_t i = 0; i < runs.size(); i++) {
        const alignment_run &ar = *runs[i];
        const alignment_answer &aa = *answers[i];
        if (aa.got < 0) {
            ans.why = aa.why;
            all_none = false;
            continue;
        }
        if (aa.got == 20)
            continue;
        all_none = false;
        // The model's A and B, and every shift that fits: the pair whose
        // division the model stands for is among them; held to the divider.
        uint64_t A = value_of(aa.model, ar.a_vars), B = value_of(aa.model, ar.b_vars);
        bool zero_shift = ar.zero_shift_var && (size_t)ar.zero_shift_var < aa.model.size() && aa.model[(size_t)ar.zero_shift_var];
        int sa = q.op && q.op->is_signed && !zero_shift ? 1 : 0;
        for (int n = 1; n <= most_iterations(d); n++) {
            int sb = sa + d.log_radix * n - ar.t;
            if (sb < 0 || sb > d.xlen - 1 || (sb && (B & (((uint64_t)1 << sb) - 1))))
                continue;
            operands p = { canonical(run_op, A >> sa), canonical(run_op, B >> sb) };
            if (!q.harm && !looks_up(run_op, d, p, q.key))
                continue;
            if (q.digit != NO_DIGIT) {
                divider changed = d;
                changed.digit[(size_t)q.key] = (signed char)q.digit;
                if (divide(run_op, changed, p.a, p.b) == exact(run_op, p.a, p.b)) {
                    if (q.harm)
                        ans.ends_right.push_back(p);
                    continue;
                }
            }
            ans.is = sat_found::witness;
            ans.by = p;
            return ans;
        }
        ans.why = q.digit == NO_DIGIT ? "the solver's operands do not look the key up"
                                      : "the solver's division leaves -d <= w < d but ends right";
    }
    if (all_none) {
        ans.is = q.digit == NO_DIGIT || q.harm ? sat_found::none : sat_found::unknown;
        if (q.digit != NO_DIGIT && !q.harm)
            ans.why = "no division of the key takes the digit out of its bound at once";
    }
    return ans;
}

// The most CNF files of a batch written at once: twice the solvers that run.
size_t batch_files(int jobs)
{
    return (size_t)2 * (size_t)std::max(1, jobs);
}

} // namespace

std::vector<sat_answer_for_key> sat_key_queries(const divider &d, const std::vector<key_question> &qs,
                                                const solver_limits &lim)
{
    std::vector<sat_answer_for_key> out(qs.size());
    std::vector<alignment_run> runs;
    for (size_t i = 0; i < qs.size(); i++)
        if (qs[i].op && qs[i].op->width != d.xlen)
            out[i].why = std::string(qs[i].op->name) + ": the query takes the machine's own operations only";
        else
            for (int t = d.t_min; t < d.t_min + d.log_radix; t++)
                for (int j = qs[i].harm ? 1 : 0; j <= (qs[i].harm ? most_iterations(d) : 0); j++)
                    runs.push_back({ i, t, j, {}, {}, 0 });
    if (runs.empty())
        return out;
    std::string why;
    const std::string dir = make_solver_dir(&why);
    std::vector<alignment_answer> answers(runs.size(), { -1, {}, "" });
    if (dir.empty())
        for (alignment_answer &a : answers)
            a.why = why;
    const std::string conflicts = std::to_string(lim.conflicts);
    const int jobs = std::max(1, std::min<int>(lim.jobs, MAX_JOBS));
    // In batches, so that only a few CNFs are on disk at once; each run's
    // files are numbered by its place in the batch.
    size_t done = 0;
    for (size_t from = 0; !dir.empty() && from < runs.size();) {
        const size_t to = std::min(runs.size(), from + batch_files(jobs));
        std::vector<std::vector<std::string>> argvs;
        std::vector<size_t> which;  // run index of each argv
        bool written = true;
        for (size_t k = from; k < to && written; k++) {
            alignment_run &ar = runs[k];
            const key_question &q = qs[ar.question];
            key_query_cnf c = key_query(d, q.key, q.op, q.digit, ar.t, q.harm, ar.step);
            if (c.trivially_false) {
                answers[k].got = 20;
                done++;
                continue;
            }
            ar.a_vars = c.a_vars;
            ar.b_vars = c.b_vars;
            ar.zero_shift_var = c.zero_shift_var;
            const int slot = (int)argvs.size();
            if (solver_files < slot + 1)
                solver_files = slot + 1;
            char cnf_path[PATH_MAX + 32];
            solver_file(dir.c_str(), slot, ".cnf", cnf_path);
            std::ofstream f(cnf_path, std::ios::binary);
            f << c.dimacs;
            if (!f) {
                answers[k].why = std::string("cannot write ") + cnf_path;
                written = false;
                break;
            }
            const std::string name = "q" + std::to_string(slot);
            argvs.push_back({ "cadical", "-q", "-c", conflicts, "-w", name + ".sol", name + ".cnf" });
            which.push_back(k);
        }
        if (!written)
            break;
        program_setup setup;
        setup.dir = dir.c_str();
        std::vector<program_run> ends =
            run_programs(argvs, jobs, lim.seconds, lim.groups, setup, [&](size_t, const program_run &) {
                if (lim.progress)
                    lim.progress(lim.stage, ++done, runs.size());
                return false;
            });
        for (size_t j = 0; j < argvs.size(); j++) {
            char sol_path[PATH_MAX + 32];
            solver_file(dir.c_str(), (int)j, ".sol", sol_path);
            alignment_answer &a = answers[which[j]];
            a.got = solver_answer(ends[j], slurp(sol_path), conflicts, &a.model, &a.why);
            unlink(sol_path);
            solver_file(dir.c_str(), (int)j, ".cnf", sol_path);
            unlink(sol_path);
        }
        from = to;
    }
    if (!dir.empty())
        remove_solver_files();
    for (size_t i = 0, k = 0; i < qs.size(); i++) {
        std::vector<const alignment_run *> mine;
        std::vector<const alignment_answer *> theirs;
        for (; k < runs.size() && runs[k].question == i; k++) {
            mine.push_back(&runs[k]);
            theirs.push_back(&answers[k]);
        }
        if (!mine.empty())
            out[i] = answer_of(d, qs[i], mine, theirs);
    }
    return out;
}

sat_answer_for_key sat_key_query(const divider &d, int key, const op_info *op, int digit, const solver_limits &lim)
{
    return sat_key_queries(d, { { key, op, digit, false } }, lim)[0];
}
