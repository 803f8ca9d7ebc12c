/* Gives globals of many types known starting values, then loops forever so main never returns. */
struct bits { unsigned lo:4; int mid:5; unsigned hi:7; int arr[2][2]; };
struct pt { int x; int y; };
enum mode { idle, run = 3, halt };
char ca = 'A', cnl = '\n', coct = 200;    short sh = -5;
int i = -1;  unsigned int ui = 65535;  long lg = 65536;
unsigned long ulg = 4294967295;  float fl = 1.0;  double db = 2.5;
frac fr = 0.5;  unsigned frac ufr = 1.5;  long frac lfr = -0.5;
accum ac1 = 2.5, ac2 = -1.0, ac3 = 20.0;  long accum lac = 0.25;
/* 7 matches no enumerator: idle is 0, run 3 and halt 4. */
enum mode md1 = run, md2 = 7;
/* 100 fits hi, whose 7 bits reach 127. */
struct bits bb = { 5, -3, 100, { { 1, 2 }, { 3, 4 } } };
char *str = "hi";  char *lstr = LONG_STRING;
struct unknown un;  int arr[3] = { 1, 2, 3 };  int flag;  int *ip = &i;
struct pt pts[6] = { { 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 }, { 9, 10 }, { 11, 12 } };
int main()
{
    static int v = 42;
    register int r;
    int loc;
    /* flag is zero until this store. */
    flag = 1;
    for (;;) ;
}
