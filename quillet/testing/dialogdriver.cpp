#include "quillet/testing/dialogdriver.h"
