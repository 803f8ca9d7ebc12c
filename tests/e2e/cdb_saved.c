/* Holds one register variable across a call that uses another. */
int leaf(void);
int main()
{
    register int r = 5;
    r = r + leaf();
    for (;;) ;
}
int leaf()
{
    register int q = 9;
    return q;
}
