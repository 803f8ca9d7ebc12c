// Writes the load files and C sources of the end-to-end cases
// tests/e2e/cdb_symbols.cmd, tests/e2e/cdb_expr.in, tests/e2e/cdb_values.cmd
// and tests/e2e/cdb_ops.cmd with the test-only generator:
//   g++ -std=c++20 -Itests -Itests/objfile tests/cdb/make_e2e_files.cc -o /tmp/gen_cdb &&
//   (cd tests/e2e && /tmp/gen_cdb)
// The unit tests CdbSymbolsEndToEnd.LoadFileIsTheGenerators,
// CdbExprEndToEnd.LoadFilesAreTheGenerators and
// CdbOpsEndToEnd.LoadFileIsTheGenerators check that the committed load
// files are what the generator makes.
#include <fstream>

#include "cdb/c_program.h"
#include "cdb/ops_program.h"
#include "cdb/values_program.h"

// Builds four generated programs in memory, serialises them and writes the load files into the
// current directory, together with the C text a debugger session can list for them. The C text is
// held in string literals that are only streamed out, and nothing here compiles it or compares it
// with the generators. A change to a literal therefore has to be matched by hand in the generator
// that describes the same program, line numbers included. File names are relative, so the working
// directory decides where the output goes.
static const char main_source[] =
    "struct point { int x; int y; };\n"
    "union num { int i; long l; };\n"
    "enum color { red, green = 5, blue };\n"
    "typedef struct point point_t;\n"
    "struct flags { unsigned a : 3; int b : 4; unsigned c : 9; };\n"
    "struct link { struct link *next; };\n"
    "int count;\n"
    "static int hidden;\n"
    "int matrix[2][3];\n"
    "struct flags fl;\n"
    "int v;\n"
    "int cube[1][2][3][4];\n"
    "int main(int v, point_t *pp)\n"
    "{\n"
    "    int count = 1;\n"
    "    register int r = 2;\n"
    "    {\n"
    "        int inner = 3, v = 9;\n"
    "        {\n"
    "            static int deep = 4;\n"
    "            count = add(inner, deep);\n"
    "        }\n"
    "    }\n"
    "    {\n"
    "        int sib = 5;\n"
    "        count = sib;\n"
    "    }\n"
    "    return count + v;\n"
    "}\n";

// Several names from main_source come back here with small differences: hidden is static in both
// files, union num lists its members in the other order, and struct pointr swaps the members of
// struct point. The constants of hue are 0, 5 and 6 like those of color, while those of shade are
// 0, 4 and 5.
static const char util_source[] =
    "int shared = 7;\n"
    "static int secret_counter;\n"
    "static int hidden;\n"
    "struct point { int x, y; };\n"
    "struct pointr { int y, x; };\n"
    "union num { long l; int i; };\n"
    "union other { int i, j; };\n"
    "enum hue { red, green = 5, blue };\n"
    "enum shade { red, green = 4, blue };\n"
    "struct link { struct link *next; };\n"
    "int add(int a, int b)\n"
    "{\n"
    "    int sum;\n"
    "    sum = a + b;\n"
    "    return sum;\n"
    "}\n"
    "static int twice(int x)\n"
    "{\n"
    "    return x * 2;\n"
    "}\n";

static void write_program(const char *name, const cprog::options &o)
{
    auto p = cprog::make(o);
    fx::bytes b = cprog::build(p);
    // Binary mode keeps bytes that look like line ends from being translated. The stream is a
    // temporary, so the file is flushed and closed when this statement ends.
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The values sit at the edges of their types: mid:5 holds -3, and md2 is 7 although the constants
// of mode are 0, 3 and 4. The doubled backslash puts the two characters \n into the C text instead
// of a line break.
static const char values_source[] =
    "struct bits { unsigned lo:4; int mid:5; unsigned hi:7; int arr[2][2]; };\n"
    "struct pt { int x; int y; };\n"
    "enum mode { idle, run = 3, halt };\n"
    "char ca = 'A', cnl = '\\n', coct = 200;    short sh = -5;\n"
    "int i = -1;  unsigned int ui = 65535;  long lg = 65536;\n"
    "unsigned long ulg = 4294967295;  float fl = 1.0;  double db = 2.5;\n"
    "frac fr = 0.5;  unsigned frac ufr = 1.5;  long frac lfr = -0.5;\n"
    "accum ac1 = 2.5, ac2 = -1.0, ac3 = 20.0;  long accum lac = 0.25;\n"
    "enum mode md1 = run, md2 = 7;\n"
    "struct bits bb = { 5, -3, 100, { { 1, 2 }, { 3, 4 } } };\n"
    "char *str = \"hi\";  char *lstr = LONG_STRING;\n"
    "struct unknown un;  int arr[3] = { 1, 2, 3 };  int flag;  int *ip = &i;\n"
    "struct pt pts[6] = { { 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 }, { 9, 10 }, { 11, 12 } };\n"
    "int main()\n"
    "{\n"
    "    static int v = 42;\n"
    "    register int r;\n"
    "    int loc;\n"
    "    flag = 1;\n"
    "    for (;;) ;\n"
    "}\n";

// p and q point into the same array, so p - q is 6 - 3 = 3 elements. The structures pt and other
// have the same layout under different tags.
static const char ops_source[] =
    "struct pt { int x; int y; };\n"
    "struct other { int a; int b; };\n"
    "int x;  int i;  int a[5] = { 10, 20, 30, 40, 50 };\n"
    "long la[8] = { 0, 100, 200, 300, 400, 500, 600, 700 };\n"
    "long *p = &la[6];  long *q = &la[3];\n"
    "struct pt s1 = { 1, 2 }, s2 = { 3, 4 };  struct other s3 = { 5, 6 };\n"
    "int *ip = a;  int count = 7;  frac fr = 0.5;  unsigned u;  void *vp;  int flag;\n"
    "int main()\n"
    "{\n"
    "    register int r;\n"
    "    for (;;) ;\n"
    "}\n";

int main()
{
    write_program("cdb_symbols.cld", cprog::e2e_options());
    write_program("cdb_expr.cld", cprog::expr_e2e_options(false));
    write_program("cdb_expr_stub.cld", cprog::expr_e2e_options(true));
    // The name passed to make() is also the name of the source written below; keep the two equal.
    auto values = cvals::make("cdb_values.c");
    fx::bytes b = cvals::build(values);
    std::ofstream("cdb_values.cld", std::ios::binary)
        .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
    // Streaming the array stops at its terminating zero, so the file holds just the text.
    std::ofstream("cdb_values.c", std::ios::binary) << values_source;
    auto ops = cops::make("cdb_ops.c");
    fx::bytes o = cops::build(ops);
    std::ofstream("cdb_ops.cld", std::ios::binary)
        .write(reinterpret_cast<const char *>(o.data()), static_cast<std::streamsize>(o.size()));
    std::ofstream("cdb_ops.c", std::ios::binary) << ops_source;
    std::ofstream("cdb_symbols_main.c", std::ios::binary) << main_source;
    std::ofstream("cdb_symbols_util.c", std::ios::binary) << util_source;
}
