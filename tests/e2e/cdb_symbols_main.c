/* Declares types and nested scopes that reuse names, with add defined in cdb_symbols_util.c. */
struct point { int x; int y; };
union num { int i; long l; };
enum color { red, green = 5, blue };
typedef struct point point_t;
struct flags { unsigned a : 3; int b : 4; unsigned c : 9; };
struct link { struct link *next; };
int count;
static int hidden;
int matrix[2][3];
struct flags fl;
int v;
int cube[1][2][3][4];
int main(int v, point_t *pp)
{
    int count = 1;
    register int r = 2;
    {
        /* This v hides the parameter only inside this block. */
        int inner = 3, v = 9;
        {
            static int deep = 4;
            count = add(inner, deep);
        }
    }
    {
        int sib = 5;
        /* Replaces the 7 from add(3, 4), so main returns 5 + v. */
        count = sib;
    }
    return count + v;
}
