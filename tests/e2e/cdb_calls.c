/* Offers functions with int, long and struct results and one that executes an illegal instruction,
   while main loops without calling them. */
struct quad { int a; int b; int c; int d; };
int seen1, seen2, seen3;
int f(int x)
{
    return x * 3 + 1;
}
int g(int x, int y, int z)
{
    seen1 = x; seen2 = y; seen3 = z;
    return x + 2 * y + 4 * z;
}
long big(int x)
{
    return x * 65536L + 5;
}
struct quad four(int x)
{
    struct quad q = { x, x + 1, x + 2, x + 3 };
    return q;
}
int bad(int x)
{
    asm("illegal");
}
int (*fp)(int) = f;
int main()
{
    for (;;) ;
}
