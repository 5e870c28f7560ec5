#pragma once

#include <QCoro/QCoroTask>
#include <QList>

#include "branch_repository/models/branch.h"

class BranchRepository;

// Every branch in one request, without a search: for pickers and name lookups that must know the
// 26th branch too.
QCoro::Task<QList<Branch>> allBranches(BranchRepository &branches);
