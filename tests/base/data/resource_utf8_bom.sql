-- Prüfung
CREATE TABLE t (x);
