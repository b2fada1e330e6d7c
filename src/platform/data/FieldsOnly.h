// A data set opened for its fields alone: the statement behind its rows is finished at once, so the
// database holds nothing for rows nobody reads.
#pragma once
#include "platform/data/DataSet.h"

inline void OpenForFields(TDataSet& dataSet)
{
    if (dataSet.Active())
        return;
    dataSet.Open();
    dataSet.FinishStatement();
}
