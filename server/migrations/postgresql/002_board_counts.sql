-- Counts of records per board in nested value ranges, so that a rank costs a
-- few small range sums instead of a count over every record ahead. Level L
-- groups values by value >> (4 * L) (16 buckets per parent range; the shift
-- of a negative BIGINT keeps its sign, so this is floor division); level 0 is
-- the exact value.
CREATE TABLE board_counts (
    board_id BIGINT  NOT NULL REFERENCES boards(id),
    level    INTEGER NOT NULL,
    bucket   BIGINT  NOT NULL,
    count    BIGINT  NOT NULL,
    PRIMARY KEY (board_id, level, bucket)
);

INSERT INTO board_counts (board_id, level, bucket, count)
SELECT r.board_id, l.level, r.value >> (4 * l.level), COUNT(*)
FROM records r CROSS JOIN generate_series(0, 15) AS l(level)
GROUP BY r.board_id, l.level, r.value >> (4 * l.level);
