-- Counts of records per board in nested value ranges, so that a rank costs a
-- few small range sums instead of a count over every record ahead. Level L
-- groups values by value >> (4 * L) (16 buckets per parent range, floor
-- division for negative values); level 0 is the exact value.
CREATE TABLE board_counts (
    board_id INTEGER NOT NULL REFERENCES boards(id),
    level    INTEGER NOT NULL,
    bucket   INTEGER NOT NULL,
    count    INTEGER NOT NULL,
    PRIMARY KEY (board_id, level, bucket)
) WITHOUT ROWID;

WITH RECURSIVE levels(l) AS (SELECT 0 UNION ALL SELECT l + 1 FROM levels WHERE l < 15)
INSERT INTO board_counts (board_id, level, bucket, count)
SELECT board_id, l, value >> (4 * l), COUNT(*) FROM records, levels
GROUP BY board_id, l, value >> (4 * l);
