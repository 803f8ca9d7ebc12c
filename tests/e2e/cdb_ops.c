/* Provides globals of many types while main idles; p and q point three elements apart into the
   same array. */
struct pt { int x; int y; };
struct other { int a; int b; };
int x;  int i;  int a[5] = { 10, 20, 30, 40, 50 };
long la[8] = { 0, 100, 200, 300, 400, 500, 600, 700 };
long *p = &la[6];  long *q = &la[3];
struct pt s1 = { 1, 2 }, s2 = { 3, 4 };  struct other s3 = { 5, 6 };
int *ip = a;  int count = 7;  frac fr = 0.5;  unsigned u;  void *vp;  int flag;
int main()
{
    register int r;
    for (;;) ;
}
