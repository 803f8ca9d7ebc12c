// Writes the load files and C sources of the end-to-end cases
// tests/e2e/cdb_symbols.cmd and tests/e2e/cdb_expr.in with the test-only
// generator:
//   g++ -std=c++20 -Itests -Itests/objfile tests/cdb/make_e2e_files.cc -o /tmp/gen_cdb &&
//   (cd tests/e2e && /tmp/gen_cdb)
// The unit tests CdbSymbolsEndToEnd.LoadFileIsTheGenerators and
// CdbExprEndToEnd.LoadFilesAreTheGenerators check that the committed load
// files are what the generator makes.
#include <fstream>

#include "cdb/c_program.h"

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
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

int main()
{
    write_program("cdb_symbols.cld", cprog::e2e_options());
    write_program("cdb_expr.cld", cprog::expr_e2e_options(false));
    write_program("cdb_expr_stub.cld", cprog::expr_e2e_options(true));
    std::ofstream("cdb_symbols_main.c", std::ios::binary) << main_source;
    std::ofstream("cdb_symbols_util.c", std::ios::binary) << util_source;
}
