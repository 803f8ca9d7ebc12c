/* Stores total(3), whose recursion calls back into twice here, then loops forever. */
int total(int n);
int scale(int v);
int count;
int main()
{
    int r;
    r = total(3);
    count = r;
    for (;;) ;
}
int twice(int v)
{
    int t = scale(v);
    return t + scale(v);
}
