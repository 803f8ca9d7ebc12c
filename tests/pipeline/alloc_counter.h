// Every allocation of the pipeline test program goes through a counting
// operator new, so that a test can show that an evaluation allocates
// nothing: read the count before and after.
#pragma once

long test_allocations();
