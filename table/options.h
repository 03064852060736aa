// The model options that srtcheck, srtgen, srtdiv, srtprove and divvec share.
#ifndef TABLE_OPTIONS_H
#define TABLE_OPTIONS_H
#include <getopt.h>
#include <initializer_list>
#include <string>
#include <vector>

#include "model_fields.h"
#include "srt_table.h"

// The help lines of -r, -a, -d, -w, -f, -n and --code, from model_fields.
extern const char *const model_usage;

// The model as the options give it.
struct model_options {
    srt_model m;
    std::string given;           // the letters of the options given, in order: "rdn"
    const char *code = nullptr;  // --code's value
};

// Takes option c (getopt's value) and its argument into *o: 1 when c is a
// model option, 0 when it is none, -1 when its value is not a whole number
// of up to six digits (then *why says so).
int model_option(int c, const char *arg, model_options *o, std::string *why);

// The shared parse of the model options, from model_fields: a program's
// optstring holds model_shortopts() ("r:a:d:w:f:n") among its own letters,
// its longopts are model_longopts({ its own... }), and each option getopt
// returns goes to take_model_option first:
//   int taken = take_model_option(c, optarg, &model);
//   if (taken == 2) return 2;  // the usage error is printed
//   if (taken) continue;
std::string model_shortopts();
// own, then the model's long options (--code), then the end.
std::vector<option> model_longopts(std::initializer_list<option> own);
// model_option, the refusal printed as a usage error: 1 when c was a model
// option and is taken, 0 when it is none, 2 after the usage error.
int take_model_option(int c, const char *arg, model_options *o);

// The default that follows another option: -a from the radix.
void model_defaults(model_options *o);

// --code on a model that model_error accepts: "" or what is wrong.
std::string code_error(model_options *o);

// The model of the table file name whose contents are text, from its model
// line when it has one (see find_model_line) and the options o (as
// model_option took them, before model_defaults):
//   with a line, the line's model, each option given in o agreeing with it;
//   without one, o's model with its defaults, which must be usable.
// "" with *m set, or what is wrong with *line its line in the file: 0 for
// a usage error (a model option refused, or one that disagrees with the
// line: "-r 4 given, but FILE:1 names -r 8"; report it with usage_error),
// else bad input at that line (report it with input_error(name, *line, ...)).
std::string model_for(const model_options &o, const std::string &text, const std::string &name, srt_model *m,
                      int *line);

#endif
