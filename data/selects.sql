-- Lumivardex named SQL statements (SQLite dialect): one section per
-- statement, headed by its name in square brackets. The statements come
-- with the commands that use them.

[SimilarityTo]
SELECT Id_03, cnt FROM similarity_to(?) ORDER BY cnt DESC, Id_03

[SimilarFS]
SELECT s.Cnt AS cnt, f.Id_03, f.Year_03, f.Name_03, f.Title_03, f.Periodical_03,
  f.Publisher_03, f.Volume_03, f.Issue_03, f.StartPage_03, f.EndPage_03, f.Id_02, f.Id_01
FROM similar AS s JOIN t03_files AS f ON f.Id_03 = s.Id_03b
ORDER BY s.Cnt DESC, f.Id_03

[SimilarityMatrix]
SELECT m.Id_03a, a.Name_03 AS Name_a, m.Id_03b, b.Name_03 AS Name_b, m.cnt,
  round(1.0 / (m.cnt + 1), 5) AS dissimilarity
FROM similarity_matrix AS m
  JOIN t03_files AS a ON a.Id_03 = m.Id_03a
  JOIN t03_files AS b ON b.Id_03 = m.Id_03b
ORDER BY m.cnt DESC, m.Id_03a, m.Id_03b

[wrdsListInit]
UPDATE wrds SET actualized = 0

[wrdsList]
SELECT Wrd_07 AS wrd_07, COUNT(*) AS n FROM t07_wrds GROUP BY Wrd_07

[wrdsCntFS]
SELECT COUNT(DISTINCT Id_03) AS cnt FROM t07_wrds

[selFileSystems]
SELECT f.Id_01, f.Id_02, f.Id_03, f.Name_03, f.Year_03, f.Title_03, f.Periodical_03,
  f.Publisher_03, f.Volume_03, f.Issue_03, f.StartPage_03, f.EndPage_03
FROM sel AS s JOIN t03_files AS f ON f.Id_03 = s.Id_03 AND f.Id_01 = s.Id_01 AND f.Id_02 = s.Id_02
ORDER BY s.rowid
