// The SAT proof of the design's iteration with Yosys: the script, the run, and the verdict read from its log.
#ifndef PROVE_PROVE_H
#define PROVE_PROVE_H
#include <climits>
#include <csignal>
#include <map>
#include <string>
#include <vector>

#include "divider.h"
#include "process.h"

// A file of the design as the build embedded it.
struct source_text {
    const char *name, *text;
};
// srtdiv.v, srt_iter.v and srt_qsel.v as the build found them (in the
// program that links the generated file).
extern const source_text built_rtl[];
extern const int built_rtl_count;

// A proof takes tables of at most 2^MAX_PROOF_KEY_BITS keys: Yosys holds
// about PROOF_KB_PER_KEY KB a key while it proves (a gigabyte at 2^16 keys,
// 15 GB and growing at 2^20).
enum { MAX_PROOF_KEY_BITS = 16, PROOF_KB_PER_KEY = 16 };

// A file that Yosys reads from its working directory: a plain name and its text.
struct work_file {
    std::string name, text;
};

// A private directory for one run: made by run_yosys, removed by
// remove_work_dir, which a signal handler may call (it only unlinks the
// names held here and removes the directory).
enum { MAX_WORK_FILES = 96, MAX_WORK_NAME = 64 };
struct work_dir {
    char path[PATH_MAX] = "";                       // "" until made
    char names[MAX_WORK_FILES][MAX_WORK_NAME] = {}; // each set before its file is made
    volatile sig_atomic_t files = 0;
};
void remove_work_dir(work_dir *dir);

// What a run of Yosys gave.
struct yosys_run {
    run_end end;      // as run_program gives it; failed when why says so
    int code;
    std::string log;  // its log, when it exited
    std::vector<std::string> outputs;  // the files it was to write, "" for one it did not
    std::string why;  // what failed around the run, or ""
};

// Writes files and script (as prove.ys) into a new directory *dir under
// $TMPDIR, runs "yosys -q -l yosys.log -s prove.ys" there (an include is
// looked for in the working directory first) for at most seconds, *group
// as run_program takes it, and reads its log and the outputs it names.
// Names are plain, at most MAX_WORK_NAME - 1 bytes, MAX_WORK_FILES in all
// with prove.ys and yosys.log. The directory stays until remove_work_dir.
yosys_run run_yosys(const std::vector<work_file> &files, const std::string &script,
                    const std::vector<std::string> &outputs, int seconds, volatile sig_atomic_t *group,
                    work_dir *dir);

// Writes a file of text into the directory of a run_yosys (name as it
// takes them) for another program to read there; false with *why.
bool add_work_file(work_dir *dir, const std::string &name, const std::string &text, std::string *why);

// A run that gave no log to read, as a message ("cannot run yosys: ...",
// "yosys failed (exit 1)"); "" for one that did.
std::string run_failure(const yosys_run &y);

// The files of the proof of d's design: the sources rtl (srtdiv.v,
// srt_iter.v, srt_qsel.v) and the table's case form as qsel_case.vh.
std::vector<work_file> design_files(const divider &d, const std::vector<work_file> &rtl);

// The three parts of the proof, each one run of Yosys on the design for d
// with K iterations a clock (1 or 2), its `ifdef FORMAL assertions:
//   registers  srtdiv over one clock (sat -seq 2), nothing assumed: in
//           every cycle that iterates or finishes, B is normalised, the
//           odd multiples' registers hold 3 B, 5 B and 7 B (as far as the
//           digits reach) and C is zero without carry-save; as an
//           invariant that a clock keeps from any state, a reset leaving
//           IDLE and IDLE leading only to PREP;
//   design  srtdiv, registers free, assuming only that invariant: from any
//           registered operands that are no special case, a normalised
//           divisor and a first residual within |w| <= rho d; in the
//           cycles that iterate or finish, the multiples k d in the slots
//           that srt_iter reads;
//   step    srt_iter as srtdiv instantiates it, every input free, assuming
//           what the other two prove of its inputs: from |w| <= rho d,
//           |w'| <= rho d and w' = r w - q d exactly, and from w below d,
//           w' below d; from QM = Q - 1, Q' = r Q + q and QM' = Q' - 1.
//           Each of the K instances is this module;
//   whole   srtdiv with srtdiv_whole.vh over one clock (sat -seq 2), the
//           table left out, each digit free but for the step's bounds
//           (srt_iter.v's FORMAL_CONTRACT): an invariant over every
//           register, formal_whole, that a clock keeps from any state and
//           a reset makes, and that says on the ports that every start in
//           a cycle not busy is taken and gives RISC-V's results when done
//           rises, at the cycle promised, and holds them.
enum class proof_part { design, step, registers, whole };

// The parameters of d's design with K iterations a clock, as Yosys's
// hierarchy pass sets them: " -chparam RADIX 4 -chparam A 2 ...".
// const_time: the design with CONST_TIME = 1 (every division the worst case's clocks).
std::string design_chparams(const divider &d, int k, bool const_time = false);

// The commands of a part's script before its proof: the design read, the
// part alone, its registers freed, as proof_script describes; with rom,
// the table read as a ROM rather than as a case's logic.
std::string part_setup(const divider &d, int k, proof_part part, bool short_words, bool rom,
                       bool const_time = false);

// The script of a part; a counterexample goes to cx.vcd (the registers':
// its two steps, the second's values after the line "#2"). With
// short_words (the step only), the low bits of B, S and C are held at
// zero, below the key's and a few more: a counterexample of few digits,
// when there is one.
std::string proof_script(const divider &d, int k, proof_part part, bool short_words, bool const_time = false);
// The flags of the sat commands of the clocked parts (registers, whole):
// two steps, the invariant assumed at the first; "" for the others.
std::string clock_flags(proof_part part);

// The values of a counterexample: the registers and inputs (free in the
// proof) and what the design makes of them.
struct iteration_words {
    u128 sum, carry, next_sum, next_carry;   // W bits
    uint64_t quot, quot_m, next_quot, next_quot_m;
    int key;    // the design's key
    int digit;  // and digit, -7..7
};
struct counterexample {
    proof_part part;
    uint64_t divisor;                     // B
    std::vector<iteration_words> steps;   // the step's: one
    std::vector<u128> multiples;          // the design's: k d in slot k - 1
    bool base;                            // the first residual's check applies
    uint64_t a, b;                        // the registered operands
    bool is_signed;
    u128 first;                           // the first residual the design forms
    uint64_t first_divisor;               // and its divisor
    // The registers' part: the clock's two steps (a, b, is_signed and
    // first_divisor, B_p, are the first's; divisor is the first's B).
    struct registers {
        bool reset;                       // rst
        int state;                        // 0 IDLE, 1 PREP, 2 ITER, 3 FINISH
        uint64_t divisor;                 // B
        std::vector<u128> odd;            // 3 B, 5 B, 7 B as far as the digits reach
        u128 carry;                       // C
    } before, after;
    // The whole divider's part: the values of the clock's two steps by
    // wire name (those whole_wires names), at most 128 bits each.
    std::map<std::string, u128> clock[2];
};

// vacuous: no counterexample, but no state (run) meets every assumption,
// or none meets them and the premise of some assertions too.
enum class proof_end { proven, disproven, vacuous, no_verdict };
struct proof_verdict {
    proof_end end;
    counterexample cx;  // when disproven; when vacuous, only its part
    std::string why;    // when no verdict or vacuous
};

// A premise of a part's assertions: a wire of its formal section, and the
// value at which those assertions apply; what it says, for a designer.
struct premise {
    const char *wire;
    int value;
    const char *what;
};
// The sat commands that follow a proof whose sat command has flags (its
// -seq and -set settings, without -prove): a search for a model of every
// assumption, then one for each premise that meets it too (with -seq, at
// some step after the first).
std::string witness_script(const std::string &flags, bool seq, const std::vector<premise> &premises);
// The lines of a log of a script that ends with witness_script(...)
// before the witnesses': the proof's.
std::string proof_lines(const std::string &log);
// What the witnesses in that log show, premises as given to the script:
// proven when each was found; vacuous with why ("the assumptions
// contradict each other", "the premise ... cannot be met") when one was
// not; no verdict with why when one gave no answer.
proof_end witnesses_found(const std::string &log, const std::vector<premise> &premises, std::string *why);
// The premises of a part's assertions, and the part as a designer names it
// ("the iteration (srt_iter.v)").
std::vector<premise> part_premises(proof_part part);
const char *part_name(proof_part part);

// The log and cx.vcd of a run of proof_script(d, k, part, ...) read:
// proven, disproven with its counterexample, or no verdict (why says what
// they lack).
proof_verdict read_verdict(const divider &d, proof_part part, const std::string &log, const std::string &vcd);

// What decides the step's and the design's parts: CaDiCaL on the part's
// CNF (engine.h), Yosys's sat showing the counterexample it finds; or
// Yosys's sat alone. The registers' part, over two clocks, is Yosys's sat's.
enum class proof_engine { cadical, yosys };

// The proof for d and k on the sources rtl, the step's part, the
// registers' and then the design's, each program given at most seconds a
// run: the first counterexample, the step's of few digits if a second,
// shorter run finds one; no verdict with why when a program gave none, or
// when Yosys's sat does not find the counterexample that CaDiCaL found.
// Up to jobs solvers at once, their groups in groups' slots for a handler
// (run_yosys's in the first); dir as run_yosys takes it, removed again.
proof_verdict prove_design(const divider &d, int k, const std::vector<work_file> &rtl, int seconds, int jobs,
                           job_groups *groups, work_dir *dir, proof_engine engine, bool const_time = false);

// The wires of the whole divider's counterexample, and their widths for d.
struct wire_width {
    const char *name;
    int bits;
};
// x in hex, "0x" and (bits + 3) / 4 digits.
std::string hex(u128 x, int bits);
std::vector<wire_width> whole_wires(const divider &d);
// The whole divider's counterexample as a designer reads it: the
// operands, the clock of the run and the state, each clause of the
// invariant that the clock breaks, and what the model gives.
std::vector<std::string> explain_whole(const divider &d, const counterexample &c);

// The property the counterexample breaks, in srtcheck's units: a line
// that starts with the key ("110_0001100: digit 0 at d = 7/8, y = 3/4: the
// next residual 3/4 is above rho d = 7/12 by 1/6", or "first residual: ..."
// for the base, "multiples: ..." for the design's multiples, "after PREP,
// in ITER: ..." for the registers, a line alone), and one
// that says whether the model's iteration (or preparation) from the
// same words breaks it too (the table is at fault) or not (the design
// differs from the model). Empty when it breaks none.
std::vector<std::string> explain(const divider &d, const counterexample &cx);

// What a proof shows for d and k, two lines: "iteration (XLEN 64, K 1):
// |w| <= 2/3 d kept, w' = r w - q d, Q' = r Q + q, QM' = Q' - 1" and
// "first residual: |w| <= 2/3 d for every operand" (the registers' part
// has no line of its own: the iterations' claim rests on it).
std::vector<std::string> proven_claim(const divider &d, int k, bool const_time = false);

// The whole run of d's design, K iterations a clock, at a small word
// length (8 or 16: SAT does not finish beyond), the assertions of
// srtdiv_run.v: from a reset, every other register free, a start with any
// operands gives RISC-V's quotient and remainder when done rises, at the
// cycle the design's timing promises, and holds them. The sources rtl must
// hold srtdiv_run.v too.
struct run_counterexample {
    uint64_t a, b;          // the operands started with
    bool is_signed;
    bool taken;             // the design took the start: busy in the cycle after
    bool at_done;           // done was high in the start's cycle
    bool done;              // done rose within the run
    int cycle;              // then: the clocks from the start's to done's rise
    uint64_t quotient, remainder;
    int changed;            // the clocks from the start to the results' first change before done, 0 for none
};
struct run_verdict {
    proof_end end;
    run_counterexample cx;  // when disproven
    std::string why;        // when no verdict or vacuous
};

// const_time: the design with CONST_TIME = 1, whose every division must take
// constant_clocks(d, k), its results held from the start until done.
std::string run_script(const divider &d, int k, bool const_time);
// The premises of srtdiv_run.v's assertions.
std::vector<premise> run_premises();
// The log of a run of run_script(d, k, const_time) read.
run_verdict read_run_verdict(const std::string &log);
run_verdict prove_run(const divider &d, int k, bool const_time, const std::vector<work_file> &rtl, int seconds,
                      volatile sig_atomic_t *group, work_dir *dir);
// A counterexample as a designer reads it: the operands, what the design
// gives and when, RISC-V's results, and whether the model gives the
// design's (the table is at fault) or not (the design differs from it);
// right results at the wrong cycle name the cycle promised.
std::vector<std::string> explain_run(const divider &d, int k, bool const_time, const run_counterexample &cx);
// What a proof of whole runs shows, one line.
std::string run_claim(const divider &d, int k, bool const_time);

#endif
