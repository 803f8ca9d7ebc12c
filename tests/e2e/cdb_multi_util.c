/* Sums twice(n) recursively: total(1) is 4, total(2) 12, total(3) 24. */
int twice(int v);
int scale(int v)
{
    return v + v;
}
int total(int n)
{
    int s;
    if (n > 0)
        s = total(n - 1) + twice(n);
    else
        s = 0;
    return s;
}
