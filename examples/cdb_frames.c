/* Nested calls through f, g and h plus recursion in rec leave main's r at 9 + 4 = 13 before it
   loops forever. */
int f(int x, int y, int z);
int g(int n, int m);
int h(int a, int b);
int rec(int n);
int main()
{
    int r;
    r = f(1, 2, 3);
    r = r + rec(4);
    for (;;) ;
}
int f(int x, int y, int z)
{
    int t = x + y;
    return g(t, z);
}
int rec(int n)
{
    if (n > 0)
        return rec(n - 1) + 1;
    return 0;
}
int g(int n, int m)
{
    int s = 0, i;
    for (i = 0; i < n; i++)
        s = h(s, m);
    return s;
}
int h(int a, int b)
{
    return a + b;
}
