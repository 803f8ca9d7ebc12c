/* Reuses names from cdb_symbols_main.c and defines its add. */
int shared = 7;
static int secret_counter;
static int hidden;
struct point { int x, y; };
struct pointr { int y, x; };
/* Member order differs here, yet both start at offset 0. */
union num { long l; int i; };
union other { int i, j; };
enum hue { red, green = 5, blue };
enum shade { red, green = 4, blue };
struct link { struct link *next; };
int add(int a, int b)
{
    int sum;
    sum = a + b;
    return sum;
}
static int twice(int x)
{
    return x * 2;
}
